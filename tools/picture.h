// A 16-colour picture as the host tool reads it from a file, before it goes onto the screen:
// PNG pictures are read into the form MAG pictures decode into.
#pragma once

#include <cstdint>

#include "mag/picture.h"

namespace tools {

// One palette entry in the order of the palette ports: green, red, blue, levels 0..15.
using Level3 = mag::Color;
using Palette16 = mag::Palette;
using Picture = mag::Picture;

// 8-bit colour level to the 4-bit level of the palette: the high nibble.
constexpr uint8_t level4(uint8_t level8) {
    return uint8_t(level8 >> 4);
}

}  // namespace tools
