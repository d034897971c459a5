/*
 * Serves a local socket while a child program or a shell runs, and lends one exclusive right to
 * the clients that connect. open() makes the folder and the listening socket; serve_program() and
 * serve_shell() then repeat serve_once(), which polls and passes each client's message to
 * handle(). One client at a time holds the right and may commit through it, while others queue
 * until drop() frees it. Everything runs in the caller's loop, so a closed connection is what
 * tells that a client is gone.
 */
#include "machine/host/child_session.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "machine/dos/child_process.h"
#include "machine/host/image_lock.h"
#include "machine/host/socket_messages.h"
#include "machine/host/stop_signals.h"

namespace machine {
namespace {

namespace fs = std::filesystem;

// How long a terminal emulator that returned at once may take to start the helper: past it,
// no shell comes and the program goes on.
constexpr std::chrono::seconds helper_start_bound{30};
// The longest a client may take over one message once it has begun.
constexpr int message_timeout_seconds = 10;

// Characters that no shell splits or expands, for names that go through an emulator's -e.
bool plain_path(const std::string& path) {
    return std::all_of(path.begin(), path.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-';
    });
}

// The folder the session's own folder is made in: the user's runtime folder, else /tmp.
std::string runtime_folder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder = runtime ? runtime : "";
    // The length bound keeps the socket's path within the 108 bytes of sun_path on Linux: 63 for
    // the folder, 6 for "/pc98-", up to 7 for the process number, 7 for the suffix and 7 for
    // "/socket" make 90.
    if (folder.starts_with('/') && folder.size() < 64 && plain_path(folder) &&
        ::access(folder.c_str(), W_OK | X_OK) == 0)
        return folder;
    return "/tmp";
}

// A descriptor that becomes readable when `child` ends, or -1 where the kernel has none.
int process_descriptor(pid_t child) {
#ifdef SYS_pidfd_open
    return int(::syscall(SYS_pidfd_open, child, 0));
#else
    (void)child;
    return -1;
#endif
}

// The -1 left behind makes a second call harmless, and poll() skips a negative descriptor.
void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Whether `child` has ended, with its status; false while it runs.
bool ended(pid_t child, int& status) {
    int wait_status = 0;
    pid_t done;
    do done = ::waitpid(child, &wait_status, WNOHANG);
    while (done < 0 && errno == EINTR);
    if (done == 0) return false;
    // A waitpid() that fails, as for a child already reaped, counts as an end with status 127;
    // otherwise the serving loops would never finish.
    status = done == child ? child_status(wait_status) : 127;
    return true;
}

// The folders of sessions whose program was killed: a folder pc98-PID-XXXXXX of this user's in
// `runtime` whose process is gone, with the socket and links in it.
void remove_stale_sessions(const std::string& runtime) {
    std::error_code error;
    for (fs::directory_iterator it(runtime, error), end; !error && it != end; it.increment(error)) {
        const std::string path = it->path().string();
        const pid_t owner = session_process(path + "/socket");
        struct stat status {};
        // Signal 0 only tests for the process. ESRCH alone proves it gone: EPERM means that it
        // runs under another user. lstat() keeps a link from passing for a folder.
        if (owner <= 0 || ::lstat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
            status.st_uid != ::geteuid() || ::kill(owner, 0) == 0 || errno != ESRCH)
            continue;
        // Only what a session makes: its socket and its links; a folder holding more stays.
        std::error_code removed;
        for (fs::directory_iterator inner(it->path(), removed), last; !removed && inner != last;
             inner.increment(removed)) {
            const fs::file_status kind = inner->symlink_status(removed);
            if (fs::is_socket(kind) || fs::is_symlink(kind)) fs::remove(inner->path(), removed);
        }
        fs::remove(it->path(), removed);
    }
}

}  // namespace

std::string shell_helper() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) return "";
    const std::string helper = (program.parent_path() / PC98_SHELL_HELPER).lexically_normal();
    return find_program(helper);
}

std::unique_ptr<ChildSession> ChildSession::open(std::string key, Commit commit,
                                                 std::string& error) {
    std::unique_ptr<ChildSession> session(new ChildSession);
    session->key_ = std::move(key);
    session->commit_ = std::move(commit);
    // The folder names the process, for a child whose parent ends under it and for the
    // cleaning of a killed one's (session_process).
    const std::string runtime = runtime_folder();
    remove_stale_sessions(runtime);
    std::string folder = runtime + "/pc98-" + std::to_string(::getpid()) + "-XXXXXX";
    // mkdtemp() writes the suffix into the string itself and makes the folder for this user only.
    if (!::mkdtemp(folder.data())) {
        error = "no folder for the socket of the programs it runs: " +
                std::string(std::strerror(errno));
        return nullptr;
    }
    // Recorded before the socket is made, so that a failure below removes the folder through the
    // session's destructor.
    session->folder_ = folder;
    session->socket_path_ = folder + "/socket";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // No length check is needed after the bound in runtime_folder(); the zeroed address supplies
    // the terminator.
    std::memcpy(address.sun_path, session->socket_path_.data(), session->socket_path_.size());
    session->listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (session->listener_ < 0 ||
        ::bind(session->listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) !=
            0 ||
        ::listen(session->listener_, 16) != 0) {
        error = "no socket for the programs it runs: " + std::string(std::strerror(errno));
        return nullptr;
    }
    return session;
}

ChildSession::~ChildSession() {
    for (int fd : clients_) ::close(fd);
    close_fd(listener_);
    std::error_code error;
    if (!socket_path_.empty()) fs::remove(socket_path_, error);
    for (const std::string& link : links_) fs::remove(link, error);
    // The folder goes last, as only an empty one can be removed.
    if (!folder_.empty()) fs::remove(folder_, error);
}

std::string ChildSession::link_to(const std::string& program) {
    if (program.empty()) return "";
    const std::string link = folder_ + "/" + fs::path(program).filename().string();
    // Links share one folder under the program's file name, so a second program of the same name
    // gets an empty result.
    if (!plain_path(link) || ::symlink(program.c_str(), link.c_str()) != 0) return "";
    links_.push_back(link);
    return link;
}

void ChildSession::accept_client() {
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    // The kernel reports who connected; a client of another user is closed before a word of it is
    // read.
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
        credentials.uid != ::geteuid()) {
        ::close(fd);
        return;
    }
    // Clients are read and answered in the one serving loop, so without these limits a client that
    // stalls within a message would hold up all the others.
    const timeval timeout{message_timeout_seconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    clients_.push_back(fd);
}

void ChildSession::drop(int fd) {
    ::close(fd);
    std::erase(clients_, fd);
    std::erase(waiting_, fd);
    if (fd == helper_) {
        helper_ = -1;
        shell_ended_ = true;
    }
    if (fd == holder_) {
        holder_ = -1;
        // holder_ is already -1 here, so a drop() made from within grant_next() does not come back
        // to this branch.
        grant_next();
    }
}

void ChildSession::grant_next() {
    // Goes by order of arrival. With 7 and 9 waiting, a failed send to 7 drops it and the right
    // goes to 9.
    while (holder_ < 0 && !waiting_.empty()) {
        const int next = waiting_.front();
        waiting_.pop_front();
        if (send_message(next, "granted"))
            holder_ = next;
        else
            drop(next);
    }
}

void ChildSession::handle(int fd) {
    std::string message;
    if (!receive_message(fd, message)) return drop(fd);
    const std::string_view word = message_word(message);
    const std::string_view rest = message_rest(message);
    if (word == "right") {
        // With an empty key_ nobody gets the right: every request is answered "other".
        if (key_.empty() || rest != key_) {
            send_message(fd, "other");
            return drop(fd);
        }
        // A repeated request gets no answer and no second place in the queue.
        if (fd == holder_ || std::find(waiting_.begin(), waiting_.end(), fd) != waiting_.end())
            return;
        if (holder_ < 0) {
            // Taken before the answer is sent, so that drop() after a failed send passes the right
            // on.
            holder_ = fd;
            if (!send_message(fd, "granted")) drop(fd);
            return;
        }
        waiting_.push_back(fd);
        if (!send_message(fd, "wait")) drop(fd);
    } else if (word == "commit" && fd == holder_) {
        std::string error;
        // The commit is done by this process for the client, which keeps the right afterwards,
        // whether it succeeded or failed.
        const bool written = commit_(rest, error);
        if (!send_message(fd, written ? std::string("committed") : "failed " + error)) drop(fd);
    } else if (word == "shell" && shell_run_ && !helper_seen_) {
        helper_ = fd;
        // Stays set after the helper has gone, so a run is handed out once in a session.
        helper_seen_ = true;
        // The fields are parted by zero bytes, which no path can hold: "run", folder, shell,
        // image.
        std::string run = "run";
        for (const std::string* part :
             {&shell_run_->folder, &shell_run_->shell, &shell_run_->image})
            run += '\0' + *part;
        if (!send_message(fd, run)) drop(fd);
    } else if (word == "ended" && fd == helper_) {
        shell_status_ = std::atoi(std::string(rest).c_str());
        shell_ended_ = true;
    } else {
        // This also meets a "commit" from a client that does not hold the right.
        drop(fd);
    }
}

bool ChildSession::serve_once(int process, int timeout_ms) {
    std::vector<pollfd> fds{
        {listener_, POLLIN, 0}, {stop_signal_wakeup(), POLLIN, 0}, {process, POLLIN, 0}};
    for (int fd : clients_) fds.push_back({fd, POLLIN, 0});
    // A timeout and an interrupted poll() both return here; the callers' loops then look at their
    // conditions again.
    if (::poll(fds.data(), fds.size(), timeout_ms) <= 0) return false;
    if (fds[1].revents) {
        // The wakeup is emptied, or the next poll() would return at once for the same signal; the
        // loops learn of the signal from stop_signal().
        char drained[64];
        while (::read(fds[1].fd, drained, sizeof drained) > 0) {
        }
    }
    // Handling one client can drop another, by way of grant_next(), so each descriptor is looked
    // up again before use.
    for (std::size_t i = 3; i < fds.size(); ++i)
        if (fds[i].revents &&
            std::find(clients_.begin(), clients_.end(), fds[i].fd) != clients_.end())
            handle(fds[i].fd);
    // Accepted last: a new client may get the number of one just closed, and would be taken for it
    // in the loop above.
    if (fds[0].revents & POLLIN) accept_client();
    return fds[2].revents != 0;
}

int ChildSession::serve_program(pid_t child) {
    int process = process_descriptor(child);
    bool passed_on = false;
    int status = 127;
    while (!ended(child, status)) {
        // The signal is passed on once, and the serving goes on until the child ends, so the child
        // can still commit as it stops.
        if (stop_signal() != 0 && !passed_on) {
            ::kill(child, stop_signal());
            passed_on = true;
        }
        // Without a process descriptor the child's end is looked for every 50 ms.
        serve_once(process, process >= 0 ? -1 : 50);
    }
    close_fd(process);
    return status;
}

int ChildSession::serve_shell(pid_t launcher, const ShellRun& run, std::string& failure) {
    // Points at the caller's object, so it is cleared on every way out; while it is null, "shell"
    // is refused.
    shell_run_ = &run;
    int process = process_descriptor(launcher);
    bool launcher_ended = false;
    int launcher_status = 0;
    std::optional<std::chrono::steady_clock::time_point> deadline;
    while (!shell_ended_ && stop_signal() == 0) {
        if (!launcher_ended && ended(launcher, launcher_status)) {
            launcher_ended = true;
            // The descriptor of an ended process stays readable, and left open it would make every
            // poll() return at once.
            close_fd(process);
        }
        int timeout_ms = process >= 0 || launcher_ended ? -1 : 50;
        if (launcher_ended && !helper_seen_) {
            if (launcher_status != 0) {
                failure = "the shell's terminal ended with status " +
                          std::to_string(launcher_status) + " before the shell started";
                shell_run_ = nullptr;
                return -1;
            }
            const auto now = std::chrono::steady_clock::now();
            // Counted from the first pass after the launcher's end, and not renewed when other
            // clients wake the loop.
            if (!deadline) deadline = now + helper_start_bound;
            if (now >= *deadline) {
                failure = "the terminal emulator started no shell within " +
                          std::to_string(helper_start_bound.count()) + " seconds";
                shell_run_ = nullptr;
                return -1;
            }
            // Rounded up: 0.4 ms left gives 1, where rounding down would give 0 and a busy loop
            // until the deadline.
            timeout_ms = int(std::chrono::ceil<std::chrono::milliseconds>(*deadline - now).count());
        }
        serve_once(process, timeout_ms);
    }
    shell_run_ = nullptr;
    close_fd(process);
    // The shells' convention for an end by signal: SIGTERM, 15, gives 143. The launcher is not
    // waited for in this case.
    if (stop_signal() != 0) return 128 + stop_signal();
    // A launcher that did not return at once ends with its shell: a terminal emulator, or the
    // helper itself in the program's terminal.
    if (!launcher_ended) wait_child_process(launcher);
    return shell_status_;
}

}  // namespace machine
