// The palette files of a doll: each read once, its palettes of 16 or 256 colours held at the
// 8-bit levels the 256-colour screen shows, and a set's palette taken from it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kiss/config.h"
#include "kiss/files.h"
#include "machine/chips/palette.h"

namespace kiss {

constexpr std::size_t max_palette_file_size = 1u << 20;

// The palette a set numbered `number` takes of a file of `palettes`: that one, or the first when
// the file holds fewer.
int chosen_palette(int number, int palettes);

struct PaletteFile {
    int colours = 16;                               // of each palette: 16 or 256
    std::vector<machine::PaletteEntry256> entries;  // the palettes, one after another
    int palettes() const { return int(entries.size()) / colours; }
    // Palette `number`, or the first when the file holds fewer.
    std::span<const machine::PaletteEntry256> palette(int number) const;
};

// False with the reason (to follow the file's name) when the bytes are no KCF palette file;
// `file` is then left as it was.
bool parse_palette_file(std::span<const uint8_t> bytes, PaletteFile& file, std::string& why);

// Whether the 16-colour screen shows the colour exactly: each level is a 4-bit one spread over
// the byte.
bool has_4bit_levels(const machine::PaletteEntry256& colour);

struct LoadedPaletteFile {
    std::optional<PaletteFile> file;  // none when it could not be read
    std::string why;                  // then why, to follow the file's name
    std::filesystem::path found;      // its entry in the doll's folder, when it was read
};

// Reads the file of every `%` line, one entry for each.
std::vector<LoadedPaletteFile> load_palette_files(const Config& config, Folder& folder);

}  // namespace kiss
