// What `pc98 edit` puts on the screen and the colour file it hands kolva: a doll's set, or a
// colour file over the doll beside it that shows it, or over a chart of its palettes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "kiss/notes.h"
#include "machine/host/screen_shows.h"
#include "tools/doll.h"
#include "tools/file_palette.h"
#include "tools/picture.h"

namespace tools {

struct EditPlan {
    Picture picture;                 // the whole screen
    FilePalette palette;             // the driver's
    machine::ScreenShows shows;      // with the warnings given
    std::filesystem::path folder;    // kolva runs here...
    std::string kcf;                 // ...on this file, as its entry there
    std::optional<DollChoice> doll;  // for a doll (its configuration shows.path), set and file
};

// The chosen set of the doll; false with the message naming the file (and the line) when it
// cannot be drawn. What was left out is noted.
bool plan_doll_edit(const std::string& path, const DollChoice& choice, EditPlan& plan,
                    kiss::Notes& notes, std::string& error);

// The colour file over the first set of the doll beside it that shows it (find_naming_doll),
// else, or when that doll cannot be drawn (noted), over the chart of its palettes; false with
// the message naming the file when it is no KCF file of palettes.
bool plan_colour_file_edit(const std::string& path, EditPlan& plan, kiss::Notes& notes,
                           std::string& error);

}  // namespace tools
