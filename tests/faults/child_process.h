// Runs a piece of a test in a child process, so that a file-size limit, a dropped privilege or
// a fatal signal stays there; the child's standard error comes back as text.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace faults {

struct ChildResult {
    int exit_code = -1;  // -1 when a signal ended the child
    int signal = 0;
    std::string err;
};

inline ChildResult run_in_child(const std::function<int()>& body) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) std::abort();
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) std::abort();
    if (pid == 0) {
        ::close(pipe_fds[0]);
        ::dup2(pipe_fds[1], 2);
        const int code = body();
        std::fflush(nullptr);
        ::_exit(code);
    }
    ::close(pipe_fds[1]);
    ChildResult result;
    char chunk[512];
    for (ssize_t n; (n = ::read(pipe_fds[0], chunk, sizeof chunk)) > 0;)
        result.err.append(chunk, n);
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

// Exit status of a child that could not set up its fault; the test is then skipped.
constexpr int cannot_set_up = 77;

// Root writes into read-only directories; a child that runs as root takes the identity of the
// unprivileged user "nobody" first. False when it cannot.
inline bool drop_root() {
    if (::geteuid() != 0) return true;
    constexpr uid_t nobody = 65534;
    return ::setgid(nobody) == 0 && ::setuid(nobody) == 0 && ::geteuid() != 0;
}

}  // namespace faults
