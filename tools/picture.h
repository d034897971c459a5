// A 16-colour picture as the host tool reads it from a file, before it goes onto the screen.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace tools {

// One palette entry in the order of the palette ports: green, red, blue, levels 0..15.
struct Level3 {
    uint8_t green = 0, red = 0, blue = 0;
    bool operator==(const Level3&) const = default;
};
using Palette16 = std::array<Level3, 16>;

struct Picture {
    int x = 0, y = 0;             // top-left corner on the screen
    int width = 0, height = 0;    // in screen pixels
    std::vector<uint8_t> pixels;  // colour index 0..15 of each pixel, row by row
    Palette16 palette{};
    uint8_t at(int px, int py) const { return pixels[std::size_t(py) * width + px]; }
};

// 8-bit colour level to the 4-bit level of the palette: the high nibble.
constexpr uint8_t level4(uint8_t level8) {
    return uint8_t(level8 >> 4);
}

}  // namespace tools
