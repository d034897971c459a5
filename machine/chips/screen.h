// The graphics screen's geometry: 640 x 400 pixels in four planes of 80 bytes a row.
#pragma once

#include <array>
#include <cstdint>

namespace machine {

constexpr int screen_width = 640;
constexpr int screen_height = 400;
constexpr int screen_bytes = 32000;          // of a plane's 32 KB, the first 32,000 bytes are shown
constexpr int row_bytes = screen_width / 8;  // of each plane
constexpr std::array<uint16_t, 4> plane_segments{0xa800, 0xb000, 0xb800, 0xe000};  // bits 1,2,4,8

constexpr int plane_offset(int x, int y) {
    return y * row_bytes + (x >> 3);
}
constexpr uint8_t pixel_mask(int x) {
    return uint8_t(0x80 >> (x & 7));
}

}  // namespace machine
