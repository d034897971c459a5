// A host program run as DOS runs a child: the parent waits for it and goes on.
#pragma once

#include <string>
#include <vector>

namespace machine {

struct ChildStart {
    std::vector<std::string> arguments;    // the first is the program: a path, or a name on PATH
    std::string folder;                    // its working directory; empty: the parent's
    std::vector<std::string> environment;  // NAME=VALUE, over the parent's environment
    int inherited_fd = -1;                 // a descriptor the child keeps open
    bool on_terminal = false;              // its standard streams on the controlling terminal
};

// Runs the program and waits for it, with the keyboard's interrupt and quit left to it. Returns
// its exit status, 128 + the signal that ended it, or 127 when it could not be started.
int run_child_process(const ChildStart& start);

// The program a name stands for: the name itself when it holds a slash, else the first
// executable file of that name on PATH; empty when there is none.
std::string find_program(const std::string& name);

// A companion of the running program: `name` in the running program's own folder when it is
// there, else the program of that name on PATH; empty when there is neither.
std::string companion_program(const std::string& name);

}  // namespace machine
