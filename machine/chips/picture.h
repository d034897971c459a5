// A picture of screen pixels as it goes onto the screen: a MAG or PNG picture, or a set of a
// doll composed for the whole screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "machine/chips/palette.h"
#include "machine/chips/screen.h"

namespace machine {

struct Picture {
    int x = 0, y = 0;             // top-left corner on the screen
    int width = 0, height = 0;    // in screen pixels
    std::vector<uint8_t> pixels;  // colour index of each pixel, row by row
    // The screen it needs: indices 0..15 with `palette`, or 0..255 with `palette256`.
    ScreenMode screen = ScreenMode::colours16;
    Palette16 palette{};
    Palette256 palette256{};
    uint8_t at(int px, int py) const { return pixels[std::size_t(py) * width + px]; }
};

// Whether a picture of this size, with its top-left corner at (x, y), lies within the screen.
constexpr bool fits_screen(int x, int y, int width, int height) {
    return x + width <= screen_width && y + height <= screen_height;
}

}  // namespace machine
