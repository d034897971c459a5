// MAG pictures (signature "MAKI02  "), 16 colours, decoded completely.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "tools/picture.h"

namespace tools {

// Decodes a whole MAG picture: its position, its 16 colours and its pixels, a 200-line
// picture with each line doubled. Every stream is bounded by its size; a damaged file, a
// 256-colour picture or one that does not fit the screen gives false with a message.
bool decode_mag_picture(std::span<const uint8_t> bytes, Picture& picture, std::string& error);
bool read_mag_picture(const std::string& path, Picture& picture, std::string& error);

// Only the 16 colours that follow the header.
bool decode_mag_palette(std::span<const uint8_t> bytes, machine::Palette16& palette,
                        std::string& error);

bool is_mag_signature(std::span<const uint8_t> bytes);

}  // namespace tools
