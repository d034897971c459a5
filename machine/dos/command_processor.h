// The DOS command processor of the machine: the user's shell.
#pragma once

#include <string>

#include "machine/dos/child_process.h"

namespace machine {

// How the command processor starts: a small program of the machine's own, `helper`, takes the
// shell over a socket from the program that runs it and runs it, so that no shell ever parses
// the shell's name, and it reports the shell's end whoever started it.
struct ShellStart {
    // The helper itself in the terminal the program was started from; without one, the
    // desktop's terminal emulator (x-terminal-emulator, else $TERMINAL) with `-e HELPER SOCKET`.
    ChildStart launcher;
    std::string shell;  // $SHELL (else /bin/sh) as the program it names
};

// The start of the command processor that `command_line` names ("command", as DOS starts it),
// with `helper` and the `socket` it reaches its program by. False with `failure` saying why when
// the command line names no command processor, the shell is no program, or there is no
// terminal to run it in.
bool plan_command_processor(const char* command_line, const std::string& helper,
                            const std::string& socket, ShellStart& start, std::string& failure);

}  // namespace machine
