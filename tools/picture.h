// A 16-colour picture as the host tool reads it from a file, before it goes onto the screen:
// PNG pictures are read into the form MAG pictures decode into.
#pragma once

#include <cstdint>

#include "mag/picture.h"

namespace tools {

using Picture = mag::Picture;

// 8-bit colour level to the 4-bit level of the palette: the high nibble.
constexpr uint8_t level4(uint8_t level8) {
    return uint8_t(level8 >> 4);
}

}  // namespace tools
