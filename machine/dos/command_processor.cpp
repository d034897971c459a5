#include "machine/dos/command_processor.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cstdlib>

namespace machine {
namespace {

// "command", "COMMAND.COM", "A:\COMMAND.COM": the names DOS gives its command processor.
bool names_command_processor(const char* command_line) {
    std::string name(command_line ? command_line : "");
    std::size_t start = name.find_last_of("\\/:");
    name = name.substr(start == std::string::npos ? 0 : start + 1);
    return strcasecmp(name.c_str(), "command") == 0 || strcasecmp(name.c_str(), "command.com") == 0;
}

bool has_terminal() {
    const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (tty < 0) return false;
    ::close(tty);
    return true;
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The desktop's terminal emulator; $TERMINAL names one program, never a command line.
std::string terminal_emulator() {
    std::string found = find_program("x-terminal-emulator");
    if (found.empty()) found = find_program(environment("TERMINAL"));
    return found;
}

}  // namespace

int run_command_processor(const char* command_line, ChildStart child, std::string* failure) {
    if (!names_command_processor(command_line)) {
        if (failure) *failure = "no command processor is named";
        return -1;
    }
    std::string shell = environment("SHELL");
    if (shell.empty()) shell = "/bin/sh";
    // The shell is executed directly, with no command text: nothing reaches it but its name.
    if (has_terminal()) {
        child.arguments = {shell};
        child.on_terminal = true;
    } else {
        const std::string emulator = terminal_emulator();
        if (emulator.empty()) {
            if (failure)
                *failure =
                    "the shell needs a terminal, and neither x-terminal-emulator nor $TERMINAL "
                    "names a terminal emulator";
            return -1;
        }
        child.arguments = {emulator, "-e", shell};
        child.on_terminal = false;
    }
    return run_child_process(child);
}

}  // namespace machine
