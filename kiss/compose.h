// A set of a doll composed into the pixels and the palette of the whole screen, from its
// configuration and its decoded files; nothing here reads a file.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "kiss/config.h"
#include "kiss/doll_cels.h"
#include "kiss/doll_palette.h"
#include "kiss/notes.h"
#include "kiss/palette_layout.h"
#include "machine/chips/picture.h"

namespace kiss {

struct Choice {
    int set = 0;  // 0 to 9
    // The palette file the editor takes, by its number in the `%` list: it must be readable,
    // but every palette file's cels are drawn.
    int palette_file = 0;
};

// False with a message naming the configuration when it defines no such set or palette file.
bool check_choice(const Config& config, const Choice& choice, std::string& error);

// The files of a doll as they loaded: one for each cel line and one for each `%` line.
struct DollFiles {
    std::span<const LoadedCel> cels;
    std::span<const LoadedPaletteFile> palette_files;
};

// False with a message naming the `%` line when palette file 0, which colours the background
// and the border, or the chosen one could not be read.
bool check_palette_files(const Config& config, const Choice& choice,
                         std::span<const LoadedPaletteFile> palette_files, std::string& error);

struct ComposedSet {
    machine::Picture picture;
    std::vector<PalettePlace> places;  // one for each `%` line, where its colours lie
};

// The screen of the chosen set: the playfield at the top-left in colour 0 and the border colour
// around it, cut at the screen's edge, and the cels of the set drawn from the last listed to the
// first, clipped to the playfield, each at its object's origin plus its own offset and coloured
// from its own palette file in the palette the set names. An object the set line gives no
// position (`*`, or a line too short) lies at 0,0. An object's frame runs from its origin to the
// far corner of all its cels that loaded, in any set; its origin moves so that the frame lies
// within the larger of the playfield and the doll's largest frame on each axis.
//
// The 16-colour screen takes a set it shows exactly: cels of palette file 0 only, no colour
// number above 15, a palette of 4-bit levels. Any other set goes to the 256-colour screen,
// its palette files laid out as palette_layout.h says. What is left out gets a note; false with
// a message naming the configuration when check_choice or check_palette_files refuses, or no
// cel can be drawn.
bool compose(const Config& config, const Choice& choice, const DollFiles& files,
             ComposedSet& composed, Notes& notes, std::string& error);

}  // namespace kiss
