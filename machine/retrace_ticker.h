// A thread that marks each retrace of the real clock as it falls due, so that the drawing calls
// find a retrace to deliver by reading a flag instead of the clock.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace machine {

class RetraceTicker {
  public:
    // Sets `due` at every retrace from `start` on, at `hz` a second, until destroyed.
    RetraceTicker(std::chrono::steady_clock::time_point start, double hz, std::atomic<bool>& due);
    ~RetraceTicker();
    RetraceTicker(const RetraceTicker&) = delete;
    RetraceTicker& operator=(const RetraceTicker&) = delete;

  private:
    void run(std::chrono::steady_clock::time_point start, double hz, std::atomic<bool>& due);

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace machine
