// Runs a program and acts on it at an event of the files of one folder, as it makes them:
//   file_event_child FOLDER stop PREFIX COMMAND... --then OTHER...
//     stops the program as it makes a file named PREFIX..., runs OTHER to its end meanwhile and
//     lets the program go on; prints "held" when the file was still there while OTHER ran,
//     "late" when the program had got past it, "missed" when the program made no such file;
//   file_event_child FOLDER kill N COMMAND...
//     kills the program at the N-th change of the folder's files (a file made, written, changed,
//     renamed or removed); prints "killed" or, for a program that made fewer, "ended after M".
// Exits with the program's status, 128 + its signal.
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t changes =
    IN_CREATE | IN_MODIFY | IN_ATTRIB | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE;

pid_t start(char** argv) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execvp(argv[0], argv);
        std::perror(argv[0]);
        ::_exit(127);
    }
    return pid;
}

int status_of(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The events of `fd` as they come, until `handle` returns true (then true) or the program of
// `pid_fd` has ended and left no event unread (then false).
template <class Handle>
bool watch(int fd, int pid_fd, Handle handle) {
    alignas(inotify_event) char buffer[4096];
    bool ended = false;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EAGAIN) {
            if (ended) return false;
            pollfd both[] = {{fd, POLLIN, 0}, {pid_fd, POLLIN, 0}};
            if (::poll(both, 2, -1) < 0 && errno != EINTR) return false;
            // Its last events were queued before it ended: one more read takes them.
            ended = (both[1].revents & POLLIN) != 0;
            continue;
        }
        if (n <= 0) return false;
        for (char* at = buffer; at < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (handle(*event)) return true;
            at += sizeof(inotify_event) + event->len;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: file_event_child FOLDER stop PREFIX COMMAND... --then OTHER...\n"
                     "       file_event_child FOLDER kill N COMMAND...\n");
        return 2;
    }
    const std::string folder = argv[1], mode = argv[2], what = argv[3];
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0 || ::inotify_add_watch(fd, folder.c_str(), changes) < 0) {
        std::perror(folder.c_str());
        return 2;
    }
    char** command = argv + 4;
    char** other = nullptr;
    for (char** a = command; *a; ++a) {
        if (std::strcmp(*a, "--then") == 0) {
            *a = nullptr;
            other = a + 1;
            break;
        }
    }
    const pid_t pid = start(command);
    const int pid_fd = int(::syscall(SYS_pidfd_open, pid, 0));
    if (pid_fd < 0) {
        std::perror("pidfd_open");
        return 2;
    }
    if (mode == "stop" && other) {
        std::string made;
        const bool found = watch(fd, pid_fd, [&](const inotify_event& event) {
            if (!(event.mask & IN_CREATE) || event.len == 0) return false;
            made = event.name;
            return made.compare(0, what.size(), what) == 0;
        });
        if (found) {
            ::kill(pid, SIGSTOP);
            siginfo_t stopped{};
            ::waitid(P_PID, id_t(pid), &stopped, WSTOPPED | WEXITED | WNOWAIT);
            struct stat there {};
            const bool held = ::stat((folder + "/" + made).c_str(), &there) == 0;
            int then_status = 0;
            ::waitpid(start(other), &then_status, 0);
            std::printf("%s\n", held ? "held" : "late");
            ::kill(pid, SIGCONT);
        } else {
            std::printf("missed\n");
        }
    } else if (mode == "kill") {
        const long at = std::strtol(what.c_str(), nullptr, 10);
        long seen = 0;
        const bool reached = watch(fd, pid_fd, [&](const inotify_event& event) {
            return (event.mask & changes) && ++seen >= at;
        });
        if (reached) {
            ::kill(pid, SIGKILL);
            std::printf("killed\n");
        } else {
            std::printf("ended after %ld\n", seen);
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status_of(status);
}
