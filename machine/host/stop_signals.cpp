#include "machine/host/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace machine {
namespace {

// A signal's handler can reach nothing but these.
std::atomic<int> arrived{0};
int wakeup_pipe[2] = {-1, -1};

void note_stop(int signal) {
    int none = 0;
    arrived.compare_exchange_strong(none, signal);
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeup_pipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

void catch_stop_signals() {
    if (wakeup_pipe[0] < 0 && ::pipe2(wakeup_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction action {};
    action.sa_handler = note_stop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP}) {
        struct sigaction old {};
        // A program started with the signal ignored (nohup) keeps it ignored.
        if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &action, nullptr);
    }
}

int stop_signal() {
    return arrived.load();
}

int stop_signal_wakeup() {
    return wakeup_pipe[0];
}

}  // namespace machine
