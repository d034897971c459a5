// MAG pictures of 16 or 256 colours, decoded completely.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "machine/chips/picture.h"

namespace mag {

// Decodes a whole MAG picture: its position, its colours and its pixels, a 200-line picture
// with each line doubled. A 16-colour picture's `palette` holds each level's high nibble; a
// 256-colour one is for the 256-colour screen, with its palette at 8 bits in `palette256` too.
// Every stream is bounded by its size; a damaged file or one that does not fit the screen gives
// false with a message, and `picture` is left as it was.
bool decode_picture(std::span<const uint8_t> bytes, machine::Picture& picture, std::string& error);

}  // namespace mag
