// A set of a KiSS doll as a picture of the whole screen, for `pc98 load` and `pc98 hue98`.
#pragma once

#include <string>
#include <vector>

#include "tools/picture.h"

namespace tools {

struct DollChoice {
    int set = 0;           // 0 to 9
    int palette_file = 0;  // its number in the configuration's `%` list
};

// A configuration file, told by its name: one ending in ".cnf", in any case.
bool is_doll_path(const std::string& path);

// Draws the chosen set of the doll onto a picture of the whole screen: the playfield at the
// top-left in colour 0, the border colour around it, the set's cels of that palette file from
// the last listed to the first, and that palette file's palette for the set. Cels that cannot be
// drawn are left out with a note each; false with a message naming the file (and the line) when
// nothing sound can be shown.
bool draw_doll(const std::string& path, const DollChoice& choice, Picture& screen,
               std::vector<std::string>& notes, std::string& error);

}  // namespace tools
