#include "machine/host/retrace_ticker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace machine {
namespace {

// A clock of one retrace an hour whose last retrace lies half an hour back: the retrace that
// passed while the machine was idle is the only one the test can see, and only if the start of
// drawing marks it at once.
TEST(RetraceTicker, TheRetraceThatPassedWhileIdleIsDueWhenDrawingStarts) {
    using namespace std::chrono;
    std::atomic<bool> due{false};
    RetraceTicker ticker(steady_clock::now() - minutes(90), 1.0 / 3600, due);
    while (!ticker.asleep()) std::this_thread::yield();
    EXPECT_FALSE(due.load()) << "nothing is marked while the machine does not draw";
    ticker.drawing(true);
    EXPECT_TRUE(due.load());
}

}  // namespace
}  // namespace machine
