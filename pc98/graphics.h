// State and constant tables of the drawing primitives, on either screen.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace pc98 {

constexpr uint8_t grcg_mode_rmw = 0xc0;  // enabled, read-modify-write, all four planes
constexpr uint8_t grcg_mode_off = 0x00;

constexpr std::array<uint8_t, 8> pixel_masks{0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
constexpr std::array<uint8_t, 8> left_edge_masks{0xff, 0x7f, 0x3f, 0x1f, 0x0f, 0x07, 0x03, 0x01};
constexpr std::array<uint8_t, 8> right_edge_masks{0x00, 0x80, 0xc0, 0xe0, 0xf0, 0xf8, 0xfc, 0xfe};

// The masks of the byte columns of the span x_begin .. x_end - 1 (x_begin < x_end) in
// `masks`, the pattern's byte cut at both edges; the number of columns.
inline int span_masks(int x_begin, int x_end, uint8_t pattern_byte, uint8_t* masks) {
    const int first = x_begin >> 3;
    const int last = (x_end - 1) >> 3;
    std::fill(masks, masks + (last - first + 1), pattern_byte);
    masks[0] &= left_edge_masks[x_begin & 7];
    if (x_end & 7) masks[last - first] &= right_edge_masks[x_end & 7];
    return last - first + 1;
}

// Patterns: screen row y uses byte (y & 7).
inline constexpr std::array<uint8_t, 8> solid_pattern{0xff, 0xff, 0xff, 0xff,
                                                      0xff, 0xff, 0xff, 0xff};
inline constexpr std::array<uint8_t, 8> checker_pattern{0x55, 0xaa, 0x55, 0xaa,
                                                        0x55, 0xaa, 0x55, 0xaa};
// Any 8-byte window starting at phase 0..7 is a pattern: stripe_pattern.data() + phase.
inline constexpr std::array<uint8_t, 16> stripe_pattern{
    0xf0, 0xe1, 0xc3, 0x87, 0x0f, 0x1e, 0x3c, 0x78, 0xf0, 0xe1, 0xc3, 0x87, 0x0f, 0x1e, 0x3c, 0x78};

// What an XOR drawing does to a pixel's colour: on the planes every plane flips, so colour c
// becomes 15 - c; on the packed screen the same four low bits flip. Colours 0 to 15 thus pair
// alike on both screens, and every other one pairs within its own row of 16 entries.
constexpr uint8_t xor_bits = 0x0f;
constexpr int16_t xor_color(int16_t color) {
    return int16_t(color ^ xor_bits);
}

// The same pattern byte on every row.
inline bool pattern_uniform(const uint8_t* p) {
    return std::all_of(p, p + 8, [p](uint8_t b) { return b == p[0]; });
}

constexpr int16_t no_tile_color = -1;

struct GraphicsState {
    bool grcg_on = false;  // the GRCG mode port is not written until the first switch-on
    int16_t tile_color = no_tile_color;
    uint8_t tile_byte = 0xff;
    const uint8_t* pattern = solid_pattern.data();
    int16_t bitmap_color = 0;               // colour of put_bitmap
    std::array<uint8_t, 82> line_buffer{};  // one shifted bitmap row
};

}  // namespace pc98
