// MAG pictures of 16 colours, decoded completely.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "mag/header.h"

namespace mag {

// A 16-colour picture as it goes onto the screen.
struct Picture {
    int x = 0, y = 0;             // top-left corner on the screen
    int width = 0, height = 0;    // in screen pixels
    std::vector<uint8_t> pixels;  // colour index 0..15 of each pixel, row by row
    Palette palette{};
    uint8_t at(int px, int py) const { return pixels[std::size_t(py) * width + px]; }
};

// Decodes a whole MAG picture: its position, its 16 colours and its pixels, a 200-line
// picture with each line doubled. Every stream is bounded by its size; a damaged file, a
// 256-colour picture or one that does not fit the screen gives false with a message, and
// `picture` is left as it was.
bool decode_picture(std::span<const uint8_t> bytes, Picture& picture, std::string& error);

}  // namespace mag
