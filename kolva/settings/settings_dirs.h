// Where kolva keeps its settings. The state file and kolva.cfg live in the program's folder, or
// in the one -m names; when the program's folder is not the build tree kolva was built in (an
// installed, staged, extracted or copied kolva, whoever runs it) or cannot take the state file
// (a read-only folder), the state file lives in $XDG_STATE_HOME/kolva/ (else
// ~/.local/state/kolva/, made when missing) and kolva.cfg is also read from
// $XDG_CONFIG_HOME/kolva/ (else ~/.config/kolva/), after the other places.
#pragma once

#include <string>

#include "kolva/settings/options.h"
#include "machine/host/machine.h"

namespace kolva {

// The bin folder of the build tree that built this kolva, recorded by the build. Only there is
// a folder beside the program kolva's own: a prefix, a package or a copy may be shared, and a
// file left there would outlive an uninstall.
extern const char* const build_bin_dir;

// Whether a program folder is `build_dir` itself, by whatever path.
bool is_build_dir(const std::string& program_dir, const std::string& build_dir = build_bin_dir);

// Sets options.state_dir, options.user_config_dir (left empty when the program's folder serves,
// or -m named one, or when the user has no home folder) and options.program_dir_installed.
void choose_settings_dirs(machine::Machine& machine, Options& options,
                          const std::string& build_dir = build_bin_dir);

}  // namespace kolva
