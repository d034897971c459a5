// Where an installed kolva keeps its settings. The state file and kolva.cfg live in the
// program's folder, or in the one -m names; when the program's folder is the one kolva was
// installed to (whoever runs it) or cannot take the state file (a read-only folder), the state
// file lives in $XDG_STATE_HOME/kolva/ (else ~/.local/state/kolva/, made when missing) and
// kolva.cfg is also read from $XDG_CONFIG_HOME/kolva/ (else ~/.config/kolva/), after the other
// places.
#pragma once

#include <array>
#include <string>

#include "kolva/settings/options.h"
#include "machine/host/machine.h"

namespace kolva {

// The bin folders the build installs kolva to: the install prefix's and the Debian package's.
extern const std::array<const char*, 2> install_bin_dirs;

// Whether a program folder is one of install_bin_dirs, or such a folder under another root (a
// staged install, an extracted package).
bool is_install_dir(const std::string& program_dir);

// Sets options.state_dir, options.user_config_dir (left empty when the program's folder serves,
// or -m named one, or when the user has no home folder) and options.program_dir_installed.
void choose_settings_dirs(machine::Machine& machine, Options& options);

}  // namespace kolva
