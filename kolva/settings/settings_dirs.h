// Where an installed kolva keeps its settings. The state file and kolva.cfg live in the
// program's folder, or in the one -m names; when the program's folder cannot take the state file
// (an installed program run by an ordinary user, a read-only folder), the state file lives in
// $XDG_STATE_HOME/kolva/ (else ~/.local/state/kolva/, made when missing) and kolva.cfg is also
// read from $XDG_CONFIG_HOME/kolva/ (else ~/.config/kolva/), after the other places.
#pragma once

#include "kolva/settings/options.h"
#include "machine/host/machine.h"

namespace kolva {

// Sets options.state_dir and options.user_config_dir, left empty when the program's folder
// serves (or -m named one) or when the user has no home folder.
void choose_settings_dirs(machine::Machine& machine, Options& options);

}  // namespace kolva
