// Spans, lines and boxes. Every shape is cut to the screen first: on screen the bytes written
// are exactly those of the unclipped shape, and nothing lands outside the planes.
#include <algorithm>
#include <cstdlib>

#include "pc98/display.h"

namespace pc98 {

namespace {

using machine::screen_height;
using machine::screen_width;

bool row_on_screen(int y) {
    return y >= 0 && y < screen_height;
}
bool column_on_screen(int x) {
    return x >= 0 && x < screen_width;
}

}  // namespace

// Pixels x_begin to x_end - 1 of `rows` rows from row y on, all on screen, through the GRCG.
void Display::grcg_span(int y, int rows, int x_begin, int x_end, uint8_t pattern_byte) {
    const int first = x_begin >> 3;
    const int last = x_end >> 3;
    const machine::SpanMasks masks{uint8_t(left_edge_masks[x_begin & 7] & pattern_byte),
                                   pattern_byte,
                                   uint8_t(right_edge_masks[x_end & 7] & pattern_byte)};
    machine_.grcg_fill_span_rows(uint16_t(y * 80 + first), uint16_t(last - first + 1),
                                 uint16_t(rows), masks);
}

// The same span XORed into each plane in turn, GRCG off.
void Display::xor_span(int y, int x_begin, int x_end, uint8_t pattern_byte) {
    uint8_t left = left_edge_masks[x_begin & 7] & pattern_byte;
    uint8_t right = right_edge_masks[x_end & 7] & pattern_byte;
    const int first = x_begin >> 3;
    const int last = x_end >> 3;
    if (last == first) {
        left &= right;
        right = 0;
    }
    const auto offset = uint16_t(y * 80 + first);
    const int middle = std::max(last - first - 1, 0);
    for (int plane = 0; plane < 4; ++plane) {
        auto flip = [&](uint16_t at, uint8_t mask) {
            machine_.vram_write(plane, at, machine_.vram_read(plane, at) ^ mask);
        };
        flip(offset, left);
        for (int i = 1; i <= middle; ++i) flip(uint16_t(offset + i), pattern_byte);
        if (right) flip(uint16_t(offset + 1 + middle), right);
    }
}

void Display::hline(int16_t x, int16_t y, int16_t length, int16_t color) {
    set_tile_color(color);
    const int begin = std::max<int>(x, 0);
    const int end = std::min<int>(x + length, screen_width);
    if (!row_on_screen(y) || begin >= end) return;
    grcg_span(y, 1, begin, end, graphics.pattern[y & 7]);
}

void Display::vline(int16_t x, int16_t y, int16_t length, int16_t color) {
    set_tile_color(color);
    if (!column_on_screen(x)) return;
    const uint8_t mask = machine::pixel_mask(x);
    const int end = std::min<int>(y + length, screen_height);
    for (int row = std::max<int>(y, 0); row < end; ++row) {
        machine_.grcg_write(uint16_t(machine::plane_offset(x, row)),
                            mask & graphics.pattern[row & 7]);
    }
}

void Display::line(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t color) {
    set_tile_color(color);
    const int dx = std::abs(x1 - x0);
    const int dy = std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int x = x0;
    int y = y0;
    auto plot = [&] {
        if (column_on_screen(x) && row_on_screen(y)) {
            machine_.grcg_write(uint16_t(machine::plane_offset(x, y)), machine::pixel_mask(x));
        }
    };
    if (dx > dy) {
        int e = dx >> 1;
        for (int i = 0; i <= dx; ++i) {
            plot();
            e -= dy;
            if (e < 0) {
                e += dx;
                y += sy;
            }
            x += sx;
        }
    } else {
        int e = dy >> 1;
        for (int i = 0; i <= dy; ++i) {
            plot();
            e -= dx;
            if (e < 0) {
                e += dy;
                x += sx;
            }
            y += sy;
        }
    }
}

bool Display::pattern_uniform() const {
    const uint8_t* p = graphics.pattern;
    return std::all_of(p, p + 8, [p](uint8_t b) { return b == p[0]; });
}

// Rows that span the whole screen width follow each other in the plane without a gap, and
// every byte of such a row takes the pattern byte whole: one block fill covers them all when
// the pattern is the same on every row.
void Display::fill_full_rows(int first_row, int last_row) {
    const uint8_t* p = graphics.pattern;
    constexpr int row_bytes = screen_width / 8;
    if (pattern_uniform()) {
        machine_.grcg_fill(uint16_t(first_row * row_bytes), p[0],
                           uint16_t((last_row - first_row) * row_bytes));
        return;
    }
    for (int row = first_row; row < last_row; ++row) {
        machine_.grcg_fill(uint16_t(row * row_bytes), p[row & 7], row_bytes);
    }
}

// One span a row, as hline would draw them, and one call for them all when the pattern is the
// same on every row; the tile is loaded only when a row is drawn.
void Display::fill_box(int16_t x, int16_t y, int16_t w, int16_t h, int16_t color) {
    if (h <= 0) return;
    set_tile_color(color);
    const int begin = std::max<int>(x, 0);
    const int end = std::min<int>(x + w, screen_width);
    if (begin >= end) return;
    const int first_row = std::max<int>(y, 0);
    const int last_row = std::min<int>(y + h, screen_height);
    if (first_row >= last_row) return;
    if (begin == 0 && end == screen_width) {
        fill_full_rows(first_row, last_row);
        return;
    }
    if (pattern_uniform()) {
        grcg_span(first_row, last_row - first_row, begin, end, graphics.pattern[0]);
        return;
    }
    for (int row = first_row; row < last_row; ++row) {
        grcg_span(row, 1, begin, end, graphics.pattern[row & 7]);
    }
}

void Display::bevel_box(int16_t x, int16_t y, int16_t w, int16_t h, int16_t light, int16_t dark) {
    hline(x, y, w, light);
    vline(x, int16_t(y + 1), int16_t(h - 2), light);
    vline(int16_t(x + w - 1), int16_t(y + 1), int16_t(h - 2), dark);
    hline(x, int16_t(y + h - 1), w, dark);
}

void Display::panel_box(int16_t x, int16_t y, int16_t w, int16_t h, int16_t fill, int16_t light,
                        int16_t dark) {
    fill_box(int16_t(x + 1), int16_t(y + 1), int16_t(w - 2), int16_t(h - 2), fill);
    bevel_box(x, y, w, h, light, dark);
}

void Display::bar_panel(int16_t x, int16_t y, int16_t w, int16_t h, int16_t fill, int16_t light,
                        int16_t dark, int16_t bar_length, int16_t bar_color) {
    panel_box(x, y, w, h, fill, light, dark);
    if (bar_length != 0) {
        hline(int16_t(x + w / 2 - bar_length / 2), int16_t(y + h / 2), bar_length, bar_color);
    }
}

void Display::xor_hline(int16_t x, int16_t y, int16_t length) {
    const int begin = std::max<int>(x, 0);
    const int end = std::min<int>(x + length, screen_width);
    if (!row_on_screen(y) || begin >= end) return;
    xor_span(y, begin, end, graphics.pattern[y & 7]);
}

void Display::xor_vline(int16_t x, int16_t y, int16_t length) {
    if (!column_on_screen(x)) return;
    const uint8_t mask = machine::pixel_mask(x);
    const int begin = std::max<int>(y, 0);
    const int end = std::min<int>(y + length, screen_height);
    for (int plane = 0; plane < 4; ++plane) {
        for (int row = begin; row < end; ++row) {
            const auto at = uint16_t(machine::plane_offset(x, row));
            machine_.vram_write(plane, at,
                                machine_.vram_read(plane, at) ^ (mask & graphics.pattern[row & 7]));
        }
    }
}

void Display::xor_box(int16_t x, int16_t y, int16_t w, int16_t h) {
    cursor_hide();
    xor_hline(x, y, w);
    xor_vline(x, int16_t(y + 1), int16_t(h - 2));
    xor_vline(int16_t(x + w - 1), int16_t(y + 1), int16_t(h - 2));
    xor_hline(x, int16_t(y + h - 1), w);
    cursor_show();
}

}  // namespace pc98
