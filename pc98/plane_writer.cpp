#include "pc98/plane_writer.h"

#include <array>

#include "machine/chips/ports.h"
#include "pc98/graphics.h"

namespace pc98 {
namespace {

using machine::screen_width;

constexpr std::array<int16_t, 4> plane_bits{1, 2, 4, 8};

}  // namespace

void PlaneWriter::drawing(bool on) {
    machine_.outp(machine::port_grcg_mode, on ? grcg_mode_rmw : grcg_mode_off);
}

void PlaneWriter::set_color(int16_t color, uint8_t tile_byte) {
    for (int16_t bit : plane_bits)
        machine_.outp(machine::port_grcg_tile, (color & bit) ? tile_byte : uint8_t(0));
}

// Pixels x_begin to x_end - 1 of `rows` rows from row y on, through the GRCG.
void PlaneWriter::span(int y, int rows, int x_begin, int x_end, uint8_t pattern_byte) {
    const int first = x_begin >> 3;
    const int last = x_end >> 3;
    const machine::SpanMasks masks{uint8_t(left_edge_masks[x_begin & 7] & pattern_byte),
                                   pattern_byte,
                                   uint8_t(right_edge_masks[x_end & 7] & pattern_byte)};
    machine_.grcg_fill_span_rows(uint16_t(y * 80 + first), uint16_t(last - first + 1),
                                 uint16_t(rows), masks);
}

// Rows that span the whole screen width follow each other in the plane without a gap, and
// every byte of such a row takes the pattern byte whole: one block fill covers them all when
// the pattern is the same on every row.
void PlaneWriter::full_rows(int first_row, int last_row, const uint8_t* p) {
    constexpr int row_bytes = screen_width / 8;
    if (pattern_uniform(p)) {
        machine_.grcg_fill(uint16_t(first_row * row_bytes), p[0],
                           uint16_t((last_row - first_row) * row_bytes));
        return;
    }
    for (int row = first_row; row < last_row; ++row)
        machine_.grcg_fill(uint16_t(row * row_bytes), p[row & 7], row_bytes);
}

// One span a row, and one call for them all when the pattern is the same on every row.
void PlaneWriter::fill(int y, int rows, int x_begin, int x_end, const uint8_t* pattern) {
    if (rows == 1) {
        span(y, 1, x_begin, x_end, pattern[y & 7]);
    } else if (x_begin == 0 && x_end == screen_width) {
        full_rows(y, y + rows, pattern);
    } else if (pattern_uniform(pattern)) {
        span(y, rows, x_begin, x_end, pattern[0]);
    } else {
        for (int row = y; row < y + rows; ++row) span(row, 1, x_begin, x_end, pattern[row & 7]);
    }
}

void PlaneWriter::column(int x, int y_begin, int y_end, const uint8_t* pattern) {
    const uint8_t mask = machine::pixel_mask(x);
    for (int row = y_begin; row < y_end; ++row)
        machine_.grcg_write(uint16_t(machine::plane_offset(x, row)), mask & pattern[row & 7]);
}

void PlaneWriter::point(int x, int y) {
    machine_.grcg_write(uint16_t(machine::plane_offset(x, y)), machine::pixel_mask(x));
}

void PlaneWriter::mask_rows(int y, int rows, int first_column, int columns, const uint8_t* masks,
                            int stride) {
    for (int r = 0; r < rows; ++r)
        machine_.grcg_write_row(uint16_t((y + r) * 80 + first_column), masks + r * stride,
                                uint16_t(columns));
}

// The span XORed into each plane in turn.
void PlaneWriter::xor_span(int y, int x_begin, int x_end, uint8_t pattern_byte) {
    std::array<uint8_t, machine::screen_width / 8> masks;
    const int columns = span_masks(x_begin, x_end, pattern_byte, masks.data());
    const auto offset = uint16_t(y * 80 + (x_begin >> 3));
    for (int plane = 0; plane < 4; ++plane)
        for (int i = 0; i < columns; ++i) {
            const auto at = uint16_t(offset + i);
            machine_.vram_write(plane, at, machine_.vram_read(plane, at) ^ masks[i]);
        }
}

void PlaneWriter::xor_column(int x, int y_begin, int y_end, const uint8_t* pattern) {
    const uint8_t mask = machine::pixel_mask(x);
    for (int plane = 0; plane < 4; ++plane) {
        for (int row = y_begin; row < y_end; ++row) {
            const auto at = uint16_t(machine::plane_offset(x, row));
            machine_.vram_write(plane, at,
                                machine_.vram_read(plane, at) ^ (mask & pattern[row & 7]));
        }
    }
}

int16_t PlaneWriter::pixel(int x, int y) {
    return int16_t(machine::pixel_index(
        [&](int plane, uint16_t offset) { return machine_.vram_read(plane, offset); }, x, y));
}

}  // namespace pc98
