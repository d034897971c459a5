// The state file "kolvastat" in program_dir (or state_dir): window positions and file selector
// options, read at start-up and written at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "kolva/settings/options.h"
#include "kolva/settings/settings.h"
#include "machine/host/machine.h"

namespace kolva {

constexpr int state_read_path_size = 256;

// Writes program_dir + "/kolvastat" (or the chosen state_dir's, settings_dirs.h) into the
// buffer; false when it does not fit or lies in the folder kolva was installed to (a path that
// counts as a file that cannot be opened; the buffer then holds as much as fits). Writing takes 80
// characters of a path in program_dir and 256 of one in state_dir, so that a state folder under a
// long home path fits.
bool state_file_path(const Options& options, char* buffer, std::size_t size);

// Applies an option pattern ("files.sort %s\n" ...) to a line: "True" sets the byte to 1,
// "False" to 0, any other word leaves it; 1 when a word was read.
int read_state_flag(const char* line, const char* pattern, uint8_t* flag);
void write_state_flag(std::FILE* file, const char* pattern, uint8_t flag);

// Keeps the about window and the file selector inside the screen.
void clamp_window_positions(Settings& settings);

// Applies one line of the state file against all seven patterns.
void parse_state_line(Settings& settings, const char* line);

void read_state_file(machine::Machine& machine, const Options& options, Settings& settings);
void write_state_file(machine::Machine& machine, const Options& options, const Settings& settings);

// Removes the new state files that a run stopped while writing left beside the state file: those
// that no writer holds (held_files.h), so that another kolva's write goes on.
void remove_stale_state_files(machine::Machine& machine, const Options& options);

}  // namespace kolva
