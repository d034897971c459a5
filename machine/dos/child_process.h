// A host program run as DOS runs a child: the parent waits for it and goes on.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace machine {

struct ChildStart {
    std::vector<std::string> arguments;    // the first is the program: a path, or a name on PATH
    std::string folder;                    // its working directory; empty: the parent's
    std::vector<std::string> environment;  // NAME=VALUE, over the parent's environment
    bool on_terminal = false;              // its standard streams on the controlling terminal
};

// While a child runs, the keyboard's interrupt and quit belong to it, as while DOS runs one:
// the parent ignores them from construction to destruction.
class KeyboardToChild {
  public:
    KeyboardToChild();
    ~KeyboardToChild();
    KeyboardToChild(const KeyboardToChild&) = delete;
    KeyboardToChild& operator=(const KeyboardToChild&) = delete;
    // In the child, between fork and exec: the parent's handling from before.
    void give_back() const;

  private:
    struct sigaction old_int_ {
    }, old_quit_{};
};

// Starts the program, with the keyboard's interrupt and quit handled as before `keyboard` took
// them. Its process, or -1 when it could not be started.
pid_t start_child_process(const ChildStart& start, const KeyboardToChild& keyboard);

// Waits for a started child: its exit status, 128 + the signal that ended it, or 127 when it
// could not be started (-1) or ran no program.
int wait_child_process(pid_t child);
// The same from a status of waitpid().
int child_status(int wait_status);

// The program a name stands for: the name itself when it holds a slash, else the first
// executable file of that name on PATH; empty when there is none.
std::string find_program(const std::string& name);

// A companion of the running program: `name` in the running program's own folder when it is
// there, else the program of that name on PATH; empty when there is neither.
std::string companion_program(const std::string& name);

}  // namespace machine
