#include "machine/dos/command_processor.h"

#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace machine {
namespace {

// "command", "COMMAND.COM", "A:\COMMAND.COM": the names DOS gives its command processor.
bool names_command_processor(const char* command_line) {
    std::string name(command_line ? command_line : "");
    std::size_t start = name.find_last_of("\\/:");
    name = name.substr(start == std::string::npos ? 0 : start + 1);
    return strcasecmp(name.c_str(), "command") == 0 || strcasecmp(name.c_str(), "command.com") == 0;
}

// The child's standard streams go to the controlling terminal when there is one, so the shell
// is interactive even when the program's own streams are redirected.
void attach_terminal() {
    int tty = ::open("/dev/tty", O_RDWR);
    if (tty < 0) return;
    ::dup2(tty, 0);
    ::dup2(tty, 1);
    ::dup2(tty, 2);
    if (tty > 2) ::close(tty);
}

}  // namespace

int run_command_processor(const char* command_line) {
    if (!names_command_processor(command_line)) return -1;
    const char* env_shell = std::getenv("SHELL");
    std::string shell = env_shell && *env_shell ? env_shell : "/bin/sh";

    // As while DOS runs a child: the keyboard's interrupt and quit belong to the shell.
    struct sigaction ignore {
    }, old_int{}, old_quit{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &old_int);
    ::sigaction(SIGQUIT, &ignore, &old_quit);

    pid_t child = ::fork();
    if (child == 0) {
        ::sigaction(SIGINT, &old_int, nullptr);
        ::sigaction(SIGQUIT, &old_quit, nullptr);
        attach_terminal();
        // The shell is executed directly, with no command text: nothing reaches it but its name.
        ::execl(shell.c_str(), shell.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = -1;
    if (child > 0) {
        int wait_status = 0;
        pid_t done;
        do done = ::waitpid(child, &wait_status, 0);
        while (done < 0 && errno == EINTR);
        if (done == child)
            status = WIFEXITED(wait_status)     ? WEXITSTATUS(wait_status)
                     : WIFSIGNALED(wait_status) ? 128 + WTERMSIG(wait_status)
                                                : -1;
    }
    ::sigaction(SIGINT, &old_int, nullptr);
    ::sigaction(SIGQUIT, &old_quit, nullptr);
    return status;
}

}  // namespace machine
