// The configuration files lumo.cfg and kolva.cfg: the four interface colours.
#pragma once

#include "kolva/settings/options.h"
#include "kolva/settings/settings.h"
#include "machine/host/machine.h"

namespace kolva {

constexpr int line_buffer_size = 256;  // a read takes at most 255 characters of a line

// Applies one line; 1 when a key was taken, 0 for a comment or a line that matched no key.
// With debug_mode a taken line is echoed, filled with the colour's values, on standard error.
int parse_config_line(Settings& settings, const char* line, bool debug_mode);

// 1 when the file cannot be opened; otherwise every line is applied and the result of closing.
int read_config_file(machine::Machine& machine, const char* path, Settings& settings,
                     bool debug_mode);

// lumo.cfg and kolva.cfg of lumo_dir, kolva.cfg of program_dir, kolva.cfg of the current
// directory, then kolva.cfg of user_config_dir when one was chosen; each read in full, so a
// later file overrides an earlier one.
void read_config_files(machine::Machine& machine, const Options& options, Settings& settings);

}  // namespace kolva
