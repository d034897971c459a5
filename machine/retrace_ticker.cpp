/*
 * A thread sleeps until each retrace and sets the caller's flag. The destructor ends that sleep
 * early and joins the thread, so the flag must outlive this object.
 */
#include "machine/retrace_ticker.h"

namespace machine {

RetraceTicker::RetraceTicker(std::chrono::steady_clock::time_point start, double hz,
                             std::atomic<bool>& due)
    : thread_([this, start, hz, &due] { run(start, hz, due); }) {}

RetraceTicker::~RetraceTicker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void RetraceTicker::run(std::chrono::steady_clock::time_point start, double hz,
                        std::atomic<bool>& due) {
    using namespace std::chrono;
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        // The next retrace after now: a late wake-up skips the ones already past.
        const double passed = duration<double>(steady_clock::now() - start).count() * hz;
        // At 50 Hz with 0.05 s gone, `passed` is 2.5, so the wait is for retrace 3, at 0.06 s.
        const auto next = start + duration_cast<steady_clock::duration>(
                                      duration<double>((uint64_t(passed) + 1) / hz));
        // True means stop; false means the retrace fell due. Waiting releases the mutex, which
        // lets the destructor set `stopping_`.
        if (wake_.wait_until(lock, next, [this] { return stopping_; })) break;
        due.store(true, std::memory_order_relaxed);
    }
}

}  // namespace machine
