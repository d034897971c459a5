// MAG pictures of 16 colours, decoded completely.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "machine/chips/picture.h"

namespace mag {

// Decodes a whole MAG picture: its position, its 16 colours and its pixels, a 200-line
// picture with each line doubled. Every stream is bounded by its size; a damaged file, a
// 256-colour picture or one that does not fit the screen gives false with a message, and
// `picture` is left as it was.
bool decode_picture(std::span<const uint8_t> bytes, machine::Picture& picture, std::string& error);

}  // namespace mag
