// The title of the machine's window: what the editor works on, and whether the bank holds
// changes that the colour file lacks.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kolva/doll_info.h"

namespace kolva {

struct App;

// "kolva - FILE", or "kolva - FILE (DOLL, set N)" under a doll, where FILE and DOLL are the
// names of the colour file and of the doll's configuration without their folders; FILE has a
// "*" in front while `modified` (any of the doll's files holds unsaved changes). Control
// characters show as "?".
std::string window_title(std::string_view colour_file, const std::optional<DollInfo>& doll,
                         bool modified);

// Gives the machine the title of the editor's state now, when it is not the one shown.
void show_window_title(App& app);

}  // namespace kolva
