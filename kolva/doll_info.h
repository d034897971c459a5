// The KiSS doll under the editor, as the machine's record of its screen names it: the
// configuration, the set drawn and the palette files with their places in the hardware palette.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "machine/host/machine.h"
#include "machine/host/screen_shows.h"

namespace kolva {

struct DollInfo {
    std::string config;    // absolute path of the doll's .cnf
    int set = 0;           // 0 to 9
    int palette_file = 0;  // the number of the edited file in the configuration's `%` list
    // Each `%` line's file as the configuration names it, and its place on the screen.
    std::vector<machine::PaletteFilePlace> palette_files{};
    // The palette each set shows, by the `$` lines of the configuration; none when it cannot be
    // read now.
    std::vector<int> set_palettes{};

    // The palette of set `set`: the `$` line's, 0 when the configuration gives none.
    int palette_of_set(int set_number) const;
};

// The doll the record names, with the palettes of its sets read from its configuration; none
// when the screen shows a picture, a chart or nothing recorded.
std::optional<DollInfo> doll_on_screen(const machine::ScreenShows& shows);

// The host file of the doll's `%` line `k`, found in the doll's folder by its name in any case
// (the links it leads through followed); empty when there is none.
std::string doll_file_path(machine::Machine& machine, const DollInfo& doll, int k);

// The `%` line whose file is `name` (a DOS name), the first when several name it; -1 for none.
int doll_file_of(machine::Machine& machine, const DollInfo& doll, const char* name);

}  // namespace kolva
