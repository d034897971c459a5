// The KiSS doll under the editor, when `pc98 edit` started it: the configuration, the set drawn
// and the palette file edited, passed down in the environment.
#pragma once

#include <optional>
#include <string>

namespace kolva {

inline constexpr const char* doll_variable = "PC98_DOLL";          // the configuration's path
inline constexpr const char* doll_set_variable = "PC98_DOLL_SET";  // the set drawn, 0 to 9
inline constexpr const char* doll_kcf_variable = "PC98_DOLL_KCF";  // its `%` file's number

struct DollInfo {
    std::string config;    // absolute path of the doll's .cnf
    int set = 0;           // 0 to 9
    int palette_file = 0;  // the number of the edited file in the configuration's `%` list
};

// The doll named by the environment, or none when PC98_DOLL is unset or empty. A set or a
// palette-file number that is missing or not a whole number in range reads as 0.
std::optional<DollInfo> doll_from_environment();

}  // namespace kolva
