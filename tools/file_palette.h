// The palette a file gives the palette driver: the first set of a KCF file, or the palette of
// a MAG or PNG picture.
#pragma once

#include <array>
#include <string>

#include "tools/picture.h"

namespace tools {

struct FilePalette {
    machine::Palette16 levels{};
    std::array<bool, 16> present{};  // false for an entry that a KCF set leaves empty
};

bool read_file_palette(const std::string& path, FilePalette& palette, std::string& error);

}  // namespace tools
