// The palette a set of a doll takes from one of its KCF palette files.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "machine/chips/palette.h"

namespace kiss {

constexpr std::size_t max_palette_file_size = 1u << 20;

// Palette `number` of the KCF file's bytes, or its first when it holds fewer; false with the
// reason, to follow the file's name, when the bytes are no KCF palette file.
bool doll_palette(std::span<const uint8_t> bytes, int number, machine::Palette16& palette,
                  std::string& why);

}  // namespace kiss
