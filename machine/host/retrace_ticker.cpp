/*
 * Runs one thread that waits in two stages: without a deadline until drawing is on, then until the
 * next retrace, when it sets the shared flag.
 */
#include "machine/host/retrace_ticker.h"

namespace machine {

RetraceTicker::RetraceTicker(std::chrono::steady_clock::time_point start, double hz,
                             std::atomic<bool>& due)
    : due_(due), thread_([this, start, hz] { run(start, hz); }) {}

RetraceTicker::~RetraceTicker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void RetraceTicker::wake() {
    due_.store(true, std::memory_order_relaxed);
    // run holds the mutex from its check of drawing_ until the wait releases it, so the notice
    // cannot fall between the two.
    std::lock_guard<std::mutex> lock(mutex_);
    wake_.notify_one();
}

void RetraceTicker::run(std::chrono::steady_clock::time_point start, double hz) {
    using namespace std::chrono;
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        sleeping_.store(true);
        wake_.wait(lock, [this] { return stopping_ || drawing_.load(); });
        sleeping_.store(false);
        if (stopping_) break;
        // The next retrace after now: a late wake-up skips the ones already past.
        const double passed = duration<double>(steady_clock::now() - start).count() * hz;
        // At 50 Hz, 2.6 periods past start give (2 + 1) / 50, so 60 ms after start.
        const auto next = start + duration_cast<steady_clock::duration>(
                                      duration<double>((uint64_t(passed) + 1) / hz));
        if (wake_.wait_until(lock, next, [this] { return stopping_; })) break;
        due_.store(true, std::memory_order_relaxed);
    }
}

}  // namespace machine
