/*
 * Draws on the packed screen by turning shapes into bit masks, one bit a pixel, and merging a
 * colour or an XOR into the pixels whose bits are set. Solid areas skip this and are filled
 * directly. The rest is read from the linear window into pixels_, changed there and written back
 * as one rectangle, so unselected pixels return with the value just read. The row merge has a
 * portable form and an AVX2 form with the same result, chosen at run time. start must have opened
 * the linear window before anything is drawn.
 */
#include "pc98/packed_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "machine/chips/host_features.h"
#include "machine/chips/packed.h"
#include "pc98/graphics.h"

namespace pc98 {
namespace {

using machine::packed_row_bytes;

// Nothing is clipped here: a negative coordinate would wrap in the unsigned sum, so x and y must
// already lie on the screen.
constexpr uint32_t address_of(int x, int y) {
    return machine::linear_window + uint32_t(y) * packed_row_bytes + uint32_t(x);
}

// Each mask as eight bytes in screen order, 0xff where its bit is set (the leftmost pixel bit 7).
constexpr std::array<uint64_t, 256> mask_lanes = [] {
    std::array<uint64_t, 256> lanes{};
    for (int m = 0; m < 256; ++m) {
        std::array<uint8_t, 8> bytes{};
        for (int k = 0; k < 8; ++k) bytes[k] = (m & (0x80 >> k)) ? 0xff : 0x00;
        // The cast keeps the bytes in memory order, so the lanes line up with pixels loaded by
        // memcpy whatever the host's byte order. Mask 0xa0 gives the bytes ff 00 ff 00 00 00 00
        // 00.
        lanes[m] = std::bit_cast<uint64_t>(bytes);
    }
    return lanes;
}();

constexpr uint64_t every_byte(uint8_t value) {
    return uint64_t(value) * 0x0101010101010101u;
}

// Sixteen pixels, and the bit of its mask that each of them takes.
using Pixels = uint8_t __attribute__((vector_size(16)));
constexpr Pixels pixel_bits{0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01,
                            0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};

// Sixteen masks, each over the eight pixels it covers: eight vectors of two masks, by doubling
// the bytes, then their pairs, then their fours, as the unpacking instructions do.
using Words = uint16_t __attribute__((vector_size(16)));
using Doubles = uint32_t __attribute__((vector_size(16)));
// On return out[j] holds mask 2j in its first eight bytes and mask 2j + 1 in its last eight. For
// out[0] the steps give m0 m0 m1 m1, then four of each, then eight of each.
void spread(Pixels m, Pixels out[8]) {
    const Pixels bytes[2] = {
        __builtin_shufflevector(m, m, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7),
        __builtin_shufflevector(m, m, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15)};
    for (int h = 0; h < 2; ++h) {
        const Words w = reinterpret_cast<Words>(bytes[h]);
        const Doubles fours[2] = {
            reinterpret_cast<Doubles>(__builtin_shufflevector(w, w, 0, 0, 1, 1, 2, 2, 3, 3)),
            reinterpret_cast<Doubles>(__builtin_shufflevector(w, w, 4, 4, 5, 5, 6, 6, 7, 7))};
        for (int q = 0; q < 2; ++q) {
            out[4 * h + 2 * q] =
                reinterpret_cast<Pixels>(__builtin_shufflevector(fours[q], fours[q], 0, 0, 1, 1));
            out[4 * h + 2 * q + 1] =
                reinterpret_cast<Pixels>(__builtin_shufflevector(fours[q], fours[q], 2, 2, 3, 3));
        }
    }
}

// Eight pixels of a mask merged: the ink where it has them, or their colours' XOR partners.
template <bool flip>
void merge_eight(uint8_t* at, uint8_t mask, uint64_t ink) {
    const uint64_t lanes = mask_lanes[mask];
    uint64_t eight;
    std::memcpy(&eight, at, sizeof eight);
    // Where a lane is ff, old ^ old ^ ink leaves the ink; where it is 00, the old pixel stays.
    // With ink 0x07, pixel 0x23 gives 0x23 ^ 0x24 = 0x07. The flip with ink 0x0f turns 0x23 into
    // 0x2c, and a second flip restores it.
    eight = flip ? eight ^ (ink & lanes) : eight ^ ((eight ^ ink) & lanes);
    std::memcpy(at, &eight, sizeof eight);
}

template <bool flip>
[[gnu::always_inline]] inline void merge_sixteen(uint8_t* at, Pixels spread_masks, Pixels ink) {
    // A vector comparison yields all ones or all zeros in each byte, which serves as the lane mask
    // for the merge.
    const Pixels chosen = reinterpret_cast<Pixels>((spread_masks & pixel_bits) != 0);
    Pixels sixteen;
    std::memcpy(&sixteen, at, sizeof sixteen);
    sixteen = flip ? sixteen ^ (ink & chosen) : sixteen ^ ((sixteen ^ ink) & chosen);
    std::memcpy(at, &sixteen, sizeof sixteen);
}

// A row of `columns` masks merged into its pixels, 128 pixels at a time while 16 masks last.
template <bool flip>
void merge_row(uint8_t* pixels, const uint8_t* masks, int columns, uint8_t ink) {
    int i = 0;
    const Pixels inks = Pixels{} + ink;
    for (; i + 16 <= columns; i += 16) {
        Pixels m;
        std::memcpy(&m, masks + i, sizeof m);
        Pixels spread_masks[8];
        spread(m, spread_masks);
        for (int j = 0; j < 8; ++j)
            merge_sixteen<flip>(pixels + 8 * i + 16 * j, spread_masks[j], inks);
    }
    // Fewer than 16 masks are left here. A zero mask would change no pixel, so it is skipped.
    for (; i < columns; ++i)
        if (masks[i]) merge_eight<flip>(pixels + 8 * i, masks[i], every_byte(ink));
}

#if defined(__x86_64__)
// The same 32 pixels at a time where the host has AVX2: one shuffle spreads four masks over
// their pixels.
template <bool flip>
[[gnu::target("avx2")]] void merge_row_avx2(uint8_t* pixels, const uint8_t* masks, int columns,
                                            uint8_t ink) {
    // The shuffle works within each 128-bit half and cannot fetch bytes from the other. That is
    // why the four masks are first copied into every 32-bit lane: the upper half then finds masks
    // 2 and 3 in its own bytes.
    const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2,
                                            2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
    const __m256i bits = _mm256_broadcastsi128_si256(std::bit_cast<__m128i>(pixel_bits));
    const __m256i inks = _mm256_set1_epi8(char(ink));
    int i = 0;
    for (; i + 4 <= columns; i += 4) {
        int32_t four;
        std::memcpy(&four, masks + i, sizeof four);
        const __m256i m = _mm256_shuffle_epi8(_mm256_set1_epi32(four), spread);
        // Each byte of `bits` has a single bit set, so equality after the AND means that this
        // pixel's bit is set in the mask.
        const __m256i chosen = _mm256_cmpeq_epi8(_mm256_and_si256(m, bits), bits);
        auto* at = reinterpret_cast<__m256i*>(pixels + 8 * i);
        const __m256i old = _mm256_loadu_si256(at);
        _mm256_storeu_si256(at, flip ? _mm256_xor_si256(old, _mm256_and_si256(inks, chosen))
                                     : _mm256_blendv_epi8(old, inks, chosen));
    }
    for (; i < columns; ++i)
        if (masks[i]) merge_eight<flip>(pixels + 8 * i, masks[i], every_byte(ink));
}
#endif

template <bool flip>
void merge_row_on_host(uint8_t* pixels, const uint8_t* masks, int columns, uint8_t ink) {
#if defined(__x86_64__)
    // The AVX2 version may run only after this check, as its instructions would fault on a host
    // without them.
    if (machine::host_features().avx2) return merge_row_avx2<flip>(pixels, masks, columns, ink);
#endif
    merge_row<flip>(pixels, masks, columns, ink);
}

}  // namespace

// The linear window shows the packed pixels.
void PackedWriter::start() {
    machine_.memory_write(machine::register_pixel_form, 0);
    machine_.memory_write(machine::register_linear_window, 1);
}

template <PackedWriter::Merge merge>
void PackedWriter::merge_rows(int y, int rows, int first_column, int columns, const uint8_t* masks,
                              int stride) {
    // Both sizes become unsigned below, where a negative one would turn into a huge rectangle.
    if (rows <= 0 || columns <= 0) return;
    const uint32_t width = 8 * uint32_t(columns);
    const uint32_t address = address_of(8 * first_column, y);
    // The buffer is a member so that its storage is reused; it grows only for a rectangle larger
    // than those before.
    pixels_.resize(std::size_t(width) * rows);
    uint8_t* row = pixels_.data();
    machine_.linear_read_rect(address, width, uint32_t(rows), row);
    // A stride of 0 applies the same row of masks to every pixel row.
    for (int r = 0; r < rows; ++r, row += width)
        merge_row_on_host<merge == Merge::flip>(row, masks + r * stride, columns,
                                                merge == Merge::flip ? xor_bits : color_);
    machine_.linear_write_rect(address, width, uint32_t(rows), pixels_.data());
}

// A span of the same pattern byte on every row: one row of masks for them all.
template <PackedWriter::Merge merge>
void PackedWriter::merge_span(int y, int rows, int x_begin, int x_end, uint8_t pattern_byte) {
    // There is one mask for each byte column of the screen, so the span must be non-empty and lie
    // on the screen. For x 5 to 17 with pattern 0xff the masks are 07 ff c0, and 24 pixels from x
    // = 0 are read and rewritten to change 13.
    std::array<uint8_t, machine::row_bytes> masks;
    const int columns = span_masks(x_begin, x_end, pattern_byte, masks.data());
    merge_rows<merge>(y, rows, x_begin >> 3, columns, masks.data(), 0);
}

template <PackedWriter::Merge merge>
void PackedWriter::merge_column(int x, int y_begin, int y_end, const uint8_t* pattern) {
    if (y_begin >= y_end) return;
    const uint32_t rows = uint32_t(y_end - y_begin);
    pixels_.resize(rows);
    machine_.linear_read_rect(address_of(x, y_begin), 1, rows, pixels_.data());
    const uint8_t mask = machine::pixel_mask(x);
    for (int row = y_begin; row < y_end; ++row) {
        // The pattern row follows the screen row, not the distance from y_begin, so adjoining
        // pieces of a column continue the same pattern.
        if (!(pattern[row & 7] & mask)) continue;
        uint8_t& p = pixels_[std::size_t(row - y_begin)];
        p = merge == Merge::color ? color_ : uint8_t(p ^ xor_bits);
    }
    machine_.linear_write_rect(address_of(x, y_begin), 1, rows, pixels_.data());
}

// A solid pattern needs no reading back, and a uniform one shares a single row of masks; otherwise
// each row is merged by itself. The solid path converts the sizes to unsigned unchecked, so the
// caller must pass no negative width or row count.
void PackedWriter::fill(int y, int rows, int x_begin, int x_end, const uint8_t* pattern) {
    const bool uniform = pattern_uniform(pattern);
    if (uniform && pattern[0] == 0xff) {
        machine_.linear_fill_rect(address_of(x_begin, y), uint32_t(x_end - x_begin), uint32_t(rows),
                                  color_);
    } else if (uniform) {
        merge_span<Merge::color>(y, rows, x_begin, x_end, pattern[0]);
    } else {
        for (int row = y; row < y + rows; ++row)
            merge_span<Merge::color>(row, 1, x_begin, x_end, pattern[row & 7]);
    }
}

void PackedWriter::column(int x, int y_begin, int y_end, const uint8_t* pattern) {
    const uint8_t mask = machine::pixel_mask(x);
    // Only this column's bit matters: a pattern that is not solid still gives an unbroken line
    // here if all eight bytes have that bit.
    if (std::all_of(pattern, pattern + 8, [mask](uint8_t b) { return b & mask; })) {
        if (y_begin < y_end)
            machine_.linear_fill_rect(address_of(x, y_begin), 1, uint32_t(y_end - y_begin), color_);
        return;
    }
    merge_column<Merge::color>(x, y_begin, y_end, pattern);
}

void PackedWriter::point(int x, int y) {
    machine_.linear_fill(address_of(x, y), color_, 1);
}

// The selected pattern plays no part: set bits take the current colour, and clear bits leave the
// picture showing through.
void PackedWriter::mask_rows(int y, int rows, int first_column, int columns, const uint8_t* masks,
                             int stride) {
    merge_rows<Merge::color>(y, rows, first_column, columns, masks, stride);
}

// Ignores the current colour. Drawing the same span again with the same pattern byte restores the
// pixels.
void PackedWriter::xor_span(int y, int x_begin, int x_end, uint8_t pattern_byte) {
    merge_span<Merge::flip>(y, 1, x_begin, x_end, pattern_byte);
}

void PackedWriter::xor_column(int x, int y_begin, int y_end, const uint8_t* pattern) {
    merge_column<Merge::flip>(x, y_begin, y_end, pattern);
}

// The byte is widened without a sign, so colours 128 to 255 stay positive.
int16_t PackedWriter::pixel(int x, int y) {
    uint8_t value = 0;
    machine_.linear_read(address_of(x, y), &value, 1);
    return value;
}

}  // namespace pc98
