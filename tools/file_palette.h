// The palette a file gives the palette driver: the first set of a KCF file, or the palette of
// a MAG or PNG picture, of 16 colours or of 256.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "machine/chips/palette.h"
#include "machine/chips/screen.h"
#include "tools/picture.h"

namespace tools {

// A palette of 16 colours, or of 256 for the 256-colour screen: a KCF file of more than 16
// colours a palette, or a picture that needs 256 colours.
struct FilePalette {
    machine::Palette16 levels{};
    std::array<bool, 16> present{};  // false for an entry that a KCF set leaves empty
    machine::ScreenMode screen = machine::ScreenMode::colours16;
    machine::Palette256 levels256{};  // on the 256-colour screen
    std::array<bool, 256> present256{};
};

bool read_file_palette(const std::string& path, FilePalette& palette, std::string& error);

// The sets of a KCF file, as many as kolva edits: each of `colours` entries (at most 256).
struct KcfPalettes {
    int colours = 16;
    std::vector<FilePalette> sets;
};

// False with the reason (to follow the file's name) when the file cannot be read, is no KCF
// file or holds no set.
bool read_kcf_palettes(const std::string& path, KcfPalettes& palettes, std::string& error);

// The palette a picture (or a doll's set drawn as one) gives the driver: all its colours, for
// the screen it needs.
FilePalette picture_palette(const Picture& picture);

}  // namespace tools
