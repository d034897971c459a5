// The DOS command processor of the machine: the user's shell.
#pragma once

#include <string>

#include "machine/dos/child_process.h"

namespace machine {

// Runs the command processor named by `command_line` ("command", as DOS starts it) as the
// user's shell ($SHELL, else /bin/sh) and waits for it; `child` gives the rest of its start
// (its environment, a descriptor it inherits). The shell runs in the terminal the program was
// started from; a program started without one opens it in the desktop's terminal emulator
// (x-terminal-emulator, else $TERMINAL). Returns the shell's exit status, 128 + the signal that
// ended it, 127 when the shell cannot be started, or -1 when the command line names no command
// processor or there is no terminal to run it in (`failure` then says why).
int run_command_processor(const char* command_line, ChildStart child = {},
                          std::string* failure = nullptr);

}  // namespace machine
