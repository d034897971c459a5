// pc98-shell SOCKET: the shell of a program's machine. A program that runs its user's shell
// starts it, in its own terminal or through a terminal emulator, which may hand it to a server
// and return at once. It asks the program over SOCKET what to run, runs that shell as one
// program with no command text, the program's machine reachable over the same socket, and
// tells the program when the shell has ended.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "machine/dos/child_process.h"
#include "machine/host/image_lock.h"
#include "machine/host/socket_messages.h"

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "pc98-shell: %s\n", message.c_str());
    return 1;
}

// The NUL-separated parts of a message after its word.
std::vector<std::string> parts(std::string_view rest) {
    std::vector<std::string> result;
    for (std::size_t at = 0; at <= rest.size();) {
        const std::size_t end = std::min(rest.find('\0', at), rest.size());
        result.emplace_back(rest.substr(at, end - at));
        at = end + 1;
    }
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return fail("usage: pc98-shell SOCKET (started by the programs of the machine)");
    const std::string socket = argv[1];
    const int fd = machine::connect_socket(socket);
    if (fd < 0)
        return fail("the program that opened this shell cannot be reached at " + socket + ": " +
                    std::strerror(errno));
    std::string reply;
    if (!machine::send_message(fd, "shell") || !machine::receive_message(fd, reply) ||
        machine::message_word(reply) != "run")
        return fail("the program that opened this shell gave it nothing to run");
    const std::vector<std::string> run = parts(machine::message_rest(reply));
    if (run.size() != 3) return fail("the program that opened this shell sent a damaged message");
    const std::string& folder = run[0];
    const std::string& shell = run[1];
    const std::string& image = run[2];
    if (!folder.empty() && ::chdir(folder.c_str()) != 0)
        std::fprintf(stderr, "pc98-shell: cannot go to %s: %s\n", folder.c_str(),
                     std::strerror(errno));
    ::setenv("SHELL", shell.c_str(), 1);
    if (!image.empty()) {
        ::setenv("PC98_MACHINE", image.c_str(), 1);
        ::setenv(machine::lock_socket_variable, socket.c_str(), 1);
    }
    int status = 127;
    {
        const machine::KeyboardToChild keyboard;
        const pid_t child = machine::start_child_process({{shell}, "", {}, false}, keyboard);
        if (child < 0)
            std::fprintf(stderr, "pc98-shell: the shell %s cannot be run\n", shell.c_str());
        status = machine::wait_child_process(child);
    }
    machine::send_message(fd, "ended " + std::to_string(status));
    return status;
}
