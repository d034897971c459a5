// A 16-colour picture as the host tool reads it from a file, before it goes onto the screen.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/chips/palette.h"

namespace tools {

struct Picture {
    int x = 0, y = 0;             // top-left corner on the screen
    int width = 0, height = 0;    // in screen pixels
    std::vector<uint8_t> pixels;  // colour index 0..15 of each pixel, row by row
    machine::Palette16 palette{};
    uint8_t at(int px, int py) const { return pixels[std::size_t(py) * width + px]; }
};

// 8-bit colour level to the 4-bit level of the palette: the high nibble.
constexpr uint8_t level4(uint8_t level8) {
    return uint8_t(level8 >> 4);
}

}  // namespace tools
