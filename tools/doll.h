// A set of a KiSS doll as a picture of the whole screen, for `pc98 load` and `pc98 hue98`.
#pragma once

#include <string>
#include <vector>

#include "kiss/compose.h"
#include "tools/picture.h"

namespace tools {

using DollChoice = kiss::Choice;

// A configuration file, told by its name: one ending in ".cnf", in any case.
bool is_doll_path(const std::string& path);

// Reads the doll and composes the chosen set onto a picture of the whole screen, with that
// palette file's palette for the set. Cels that cannot be drawn are left out with a note each
// (the first few, and a line counting the rest); false with a message naming the file (and the
// line) when nothing sound can be shown, or when the memory runs out. When drawn, the chosen
// palette file's name as its entry in the doll's folder goes to `palette_file` where given.
bool draw_doll(const std::string& path, const DollChoice& choice, Picture& screen,
               std::vector<std::string>& notes, std::string& error,
               std::string* palette_file = nullptr);

}  // namespace tools
