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

bool plan_command_processor(const char* command_line, const std::string& helper,
                            const std::string& socket, ShellStart& start, std::string& failure) {
    if (!names_command_processor(command_line)) {
        failure = "no command processor is named";
        return false;
    }
    std::string shell = environment("SHELL");
    if (shell.empty()) shell = "/bin/sh";
    start.shell = find_program(shell);
    if (start.shell.empty()) {
        failure = "the shell `" + shell + "' ($SHELL) is no program that can be run";
        return false;
    }
    if (helper.empty()) {
        failure = "the machine's shell helper is not installed beside the program";
        return false;
    }
    // The emulator's command line holds only the helper and the socket, names of our own that
    // no shell that an emulator may hand them to can split.
    if (has_terminal()) {
        start.launcher.arguments = {helper, socket};
        start.launcher.on_terminal = true;
        return true;
    }
    const std::string emulator = terminal_emulator();
    if (emulator.empty()) {
        failure =
            "the shell needs a terminal, and neither x-terminal-emulator nor $TERMINAL names a "
            "terminal emulator";
        return false;
    }
    start.launcher.arguments = {emulator, "-e", helper, socket};
    start.launcher.on_terminal = false;
    return true;
}

}  // namespace machine
