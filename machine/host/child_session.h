// The programs a program runs on its machine (its shell and what runs there, or one program it
// starts) take the right on its image from it over a socket in a private folder, one at a time,
// and the image they write reaches the file through it. When the child has ended the session
// ends, and every grant with it: what they still write is refused.
//
// The messages (socket_messages.h), each the reply to the one before:
//   right KEY         -> granted | wait (later: granted) | other (KEY names another image)
//   commit\0BYTES     -> committed | failed REASON      (only while granted)
//   shell             -> run\0FOLDER\0SHELL\0IMAGE      (the helper, once)
//   ended STATUS                                        (the helper, when its shell has ended)
// A connection that closes gives its grant to the next that waits.
#pragma once

#include <sys/types.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace machine {

// What the helper is told to run.
struct ShellRun {
    std::string folder;  // the working directory
    std::string shell;   // the program, a path
    std::string image;   // the machine image, an absolute path
};

// The machine's small program that runs a shell for a program: beside the running program
// where the build and the install put it; empty when it is not there.
std::string shell_helper();

class ChildSession {
  public:
    using Commit = std::function<bool(std::string_view bytes, std::string& error)>;

    // A session that grants the image `key` names, its writes going through `commit`; one with
    // an empty key grants nothing. Null with a message when its socket cannot be made.
    static std::unique_ptr<ChildSession> open(std::string key, Commit commit, std::string& error);
    // Takes every grant back: the connections are closed and the socket removed.
    ~ChildSession();
    ChildSession(const ChildSession&) = delete;
    ChildSession& operator=(const ChildSession&) = delete;

    const std::string& socket_path() const { return socket_path_; }
    // `program` under a name in the session's folder, which no shell splits; empty when it
    // cannot be made.
    std::string link_to(const std::string& program);

    // Serves the programs until `child` has ended: its status as wait_child_process gives it.
    // A SIGTERM or SIGHUP meanwhile is passed on to it (stop_signals.h).
    int serve_program(pid_t child);
    // Serves a shell run by the helper that `launcher` starts (the helper itself, or a terminal
    // emulator that may return at once) until the helper says the shell has ended or is gone;
    // the shell's status. On a SIGTERM or SIGHUP the session ends at once, the shell left to
    // itself. -1 with `failure` when no shell started.
    int serve_shell(pid_t launcher, const ShellRun& run, std::string& failure);

  private:
    ChildSession() = default;
    // One round of waiting; `process` is a pid descriptor (or -1) to wait on beside the
    // socket, `timeout_ms` -1 for none. Whether the process's descriptor became readable.
    bool serve_once(int process, int timeout_ms);
    void accept_client();
    void handle(int fd);
    void drop(int fd);
    void grant_next();

    std::string key_;
    Commit commit_;
    std::string folder_;
    std::string socket_path_;
    std::vector<std::string> links_;
    int listener_ = -1;
    std::vector<int> clients_;
    int holder_ = -1;  // the client that has the grant
    std::deque<int> waiting_;
    const ShellRun* shell_run_ = nullptr;
    int helper_ = -1;  // the helper's connection
    bool helper_seen_ = false;
    bool shell_ended_ = false;
    int shell_status_ = 1;
};

}  // namespace machine
