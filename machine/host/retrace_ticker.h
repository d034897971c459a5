// A thread that marks each retrace of the real clock as it falls due, so that the drawing calls
// find a retrace to deliver by reading a flag instead of the clock. Only the drawing calls read
// the flag, so the thread sleeps while the machine is not drawing: an idle program is woken
// only by its own waits.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace machine {

class RetraceTicker {
  public:
    // Sets `due` at every retrace from `start` on, at `hz` a second, while drawing, until
    // destroyed.
    RetraceTicker(std::chrono::steady_clock::time_point start, double hz, std::atomic<bool>& due);
    ~RetraceTicker();
    RetraceTicker(const RetraceTicker&) = delete;
    RetraceTicker& operator=(const RetraceTicker&) = delete;

    // The machine starts or stops drawing. A start after a sleep also sets `due`, for the
    // retraces that passed unmarked.
    void drawing(bool on) {
        drawing_.store(on);
        if (on && sleeping_.load()) wake();
    }

    // Whether the thread sleeps until the machine draws again.
    bool asleep() const { return sleeping_.load(); }

  private:
    void run(std::chrono::steady_clock::time_point start, double hz);
    void wake();

    std::atomic<bool>& due_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    // Both sequentially consistent: a start of drawing either sees the thread asleep and wakes
    // it, or the thread sees the drawing before it sleeps.
    std::atomic<bool> drawing_{false};
    std::atomic<bool> sleeping_{false};
    std::thread thread_;
};

}  // namespace machine
