// A set of a doll composed into the pixels of the whole screen, from its configuration and its
// decoded cels; nothing here reads a file.
#pragma once

#include <span>
#include <string>

#include "kiss/config.h"
#include "kiss/doll_cels.h"
#include "kiss/notes.h"
#include "machine/chips/picture.h"

namespace kiss {

struct Choice {
    int set = 0;           // 0 to 9
    int palette_file = 0;  // its number in the configuration's `%` list
};

// False with a message naming the configuration when it defines no such set or palette file.
bool check_choice(const Config& config, const Choice& choice, std::string& error);

// The screen of the chosen set: the playfield at the top-left in colour 0 and the border colour
// around it, cut at the screen's edge. The cels of the set and of the chosen palette file are
// drawn from the last listed to the first, clipped to the playfield, each at its object's
// origin plus its own offset. An object's frame runs from its origin to the far corner of all
// its cels that loaded, in this set or not; a frame past the right or bottom edge moves back
// just enough to fit, and an origin left of or above the playfield, or of a frame larger than
// it, moves to 0. `cels` holds one entry for each cel line. What is left out gets a note; false
// with a message naming the configuration when no cel can be drawn. The palette is not set.
bool compose(const Config& config, const Choice& choice, std::span<const LoadedCel> cels,
             machine::Picture& screen, Notes& notes, std::string& error);

}  // namespace kiss
