// The doll that shows a palette file: a configuration beside it that names it in a `%` line.
#pragma once

#include <optional>
#include <string>

#include "tools/doll.h"

namespace tools {

struct NamingDoll {
    std::string config;  // the configuration's path, in the palette file's folder
    DollChoice choice;   // its first set that shows the file, and the file's `%` number
};

// The first configuration of the palette file's folder, by name in any case, that names the
// file in a `%` line (by its name in any case, as the doll finds it) and shows it: palette file
// 0 colours the playfield of set 0, a later one the first set with a cel of its colours. None
// when no configuration there does; configurations that cannot be read are passed over.
std::optional<NamingDoll> find_naming_doll(const std::string& palette_file);

}  // namespace tools
