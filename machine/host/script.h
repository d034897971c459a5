// Input scripts: the pointer and the keys of a scripted run, on the virtual clock.
//
// A pointer command takes effect at the next mouse poll and the script moves on after that poll;
// a key goes into the buffer when reached and the script moves on once it has been read; `snap`
// runs when reached; `wait N` lets the next N polls see no change, each one retrace long.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace machine {

class Machine;

class Script {
  public:
    // Polls with nothing left to do before the run is ended.
    static constexpr uint32_t idle_poll_limit = 100000;

    // Null with `error` naming the file, and the line when one cannot be read.
    static std::unique_ptr<Script> load(const std::string& path, std::string& error);

    enum class Poll { applied, idle, ended };
    // One mouse poll: applies the pending pointer command to the mouse driver, or lets one
    // retrace pass. `ended` when the script has been used up (or a key has waited unread) for
    // idle_poll_limit polls.
    Poll poll(Machine& machine);
    // Runs what takes effect at once: snapshots, and the next key into the buffer.
    void advance(Machine& machine);
    // Called after the program read a key: the script moves on once the buffer is empty.
    void key_read(Machine& machine);
    // A `snap` that could not be written: the run goes on, but does not end as a success.
    bool snap_failed() const { return snap_failed_; }

    // What the lines of a script become, in the order they run.
    enum class Kind { move, press, release, key, wait, snap };
    struct Command {
        Kind kind;
        int x = 0, y = 0;
        uint8_t button = 0;
        int key = 0;
        uint32_t count = 0;
        std::string file;
    };

  private:
    void finish_command(Machine& machine);

    std::vector<Command> commands_;
    std::size_t next_ = 0;
    bool key_put_ = false;
    bool wait_started_ = false;
    uint32_t wait_left_ = 0;
    uint32_t idle_polls_ = 0;
    bool snap_failed_ = false;
};

}  // namespace machine
