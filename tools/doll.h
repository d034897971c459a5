// A set of a KiSS doll as a picture of the whole screen, for `pc98 load`, `hue98` and `edit`.
#pragma once

#include <string>
#include <vector>

#include "kiss/compose.h"
#include "machine/host/screen_shows.h"
#include "tools/picture.h"

namespace tools {

using DollChoice = kiss::Choice;

// What the messages about a doll call its files: their paths as given, or their names in the
// doll's folder (as `pc98 edit` and the editor's set keys call them, so that the same warning
// reads the same however the doll was named).
enum class DollNames { paths, in_folder };

// Whether `path` ends in `extension` (a dot and three letters, in lower case), in any case.
bool has_extension(const std::string& path, const char* extension);
// A configuration file, told by its name: one ending in ".cnf", in any case.
bool is_doll_path(const std::string& path);
// A palette file, told by its name: one ending in ".kcf", in any case.
bool is_palette_file_path(const std::string& path);

struct DrawnDoll {
    Picture picture;  // the whole screen, with the set's palette
    // What the screen shows with the picture on it: the doll's configuration as an absolute
    // path, the set and, for each `%` line, the palette file as the configuration names it and
    // the hardware entries that hold its colours.
    // The warnings given, as the record keeps them.
    machine::ScreenShows shows;
    std::string edited_file;  // the chosen palette file, as its entry in the doll's folder
};

// Reads the doll and composes the chosen set onto a picture of the whole screen. Cels that
// cannot be drawn are left out with a note each (the first few, and a line counting the rest);
// false with a message naming the file (and the line) when nothing sound can be shown, or when
// the memory runs out.
bool draw_doll(const std::string& path, const DollChoice& choice, DrawnDoll& doll,
               kiss::Notes& notes, std::string& error, DollNames names = DollNames::paths);
// The same with the notes' lines, the count of the rest the last.
bool draw_doll(const std::string& path, const DollChoice& choice, DrawnDoll& doll,
               std::vector<std::string>& notes, std::string& error);

// Warnings as the record of what the screen shows keeps them: a line past its bound cut short,
// a zero byte, which no text of the record holds, shown as `?'.
machine::ScreenWarnings recorded_warnings(const kiss::Notes& notes);

}  // namespace tools
