// The graphics screen's geometry: 640 x 400 pixels, in four planes of 80 bytes a row or packed.
#pragma once

#include <array>
#include <cstdint>

namespace machine {

// The screen a machine shows: the four planes of 16 colours, or the PC-9821's packed screen
// of 256 colours, one byte a pixel.
enum class ScreenMode : uint8_t { colours16 = 0, colours256 = 1 };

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

// The colour index of pixel (x, y): bit p of it from plane p. `read(plane, offset)` gives a
// plane's byte; it is asked for planes 0 to 3 in turn.
template <class ReadByte>
int pixel_index(ReadByte&& read, int x, int y) {
    const auto offset = uint16_t(plane_offset(x, y));
    int index = 0;
    for (int plane = 0; plane < int(plane_segments.size()); ++plane)
        if (read(plane, offset) & pixel_mask(x)) index |= 1 << plane;
    return index;
}

}  // namespace machine
