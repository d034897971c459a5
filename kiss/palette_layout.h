// The hardware palette of a doll on the 256-colour screen, shared by its palette files as the
// KiSS viewers of 256-colour PCs shared it: in `%` order, file 0 takes entries 0-15, each later
// file of 16 colours 15 entries (its colour 0 is transparent in every cel and never drawn), a
// file of 256 colours all 256. A file that no longer fits, or that could not be read, has no
// place. The places are the doll's, the same in every set; the colours in them are the set's.
#pragma once

#include <span>
#include <vector>

#include "kiss/doll_palette.h"
#include "machine/chips/palette.h"

namespace kiss {

// Hardware entries first..first+count-1 hold a palette file's colours: file 0's from its colour
// 0 on, a later file's from its colour 1 on. Count 0: the file is not on the screen.
struct PalettePlace {
    int first = 0, count = 0;
    bool operator==(const PalettePlace&) const = default;
};

// The place of each palette file, one for each entry of `files`.
std::vector<PalettePlace> lay_out_palette_files(std::span<const LoadedPaletteFile> files);

// The hardware entry that shows colour `colour` of palette file `file` at `place`; 0 when the
// place does not hold it, which no pixel of a cel but the transparent 0 ever shows.
int hardware_entry(int file, const PalettePlace& place, int colour);

// The hardware palette of a set whose palette number is `palette`: each placed file's colours of
// that palette (or of its first, when the file holds fewer), black where no file lies.
machine::Palette256 set_palette(std::span<const LoadedPaletteFile> files,
                                std::span<const PalettePlace> places, int palette);

}  // namespace kiss
