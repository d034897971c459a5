// The DOS command processor of the machine: the user's shell.
#pragma once

namespace machine {

// Runs the command processor named by `command_line` ("command", as DOS starts it) as the
// user's shell ($SHELL, else /bin/sh), interactively in the terminal the program was started
// from, and waits for it. Returns the shell's exit status, 128 + the signal that ended it, or
// -1 when the command line names no command processor or the shell cannot be started.
int run_command_processor(const char* command_line);

}  // namespace machine
