/*
 * Runs the event ring on its own, setting head and tail by hand to reach the wrap and the
 * overflow.
 */
#include "zet/event_queue.h"

#include <gtest/gtest.h>

#include <string>

namespace zet {
namespace {

// The number travels in word[0], so a test can tell which event came out.
ZetEvent numbered(int16_t n) {
    return expose_event(1, n, 0, 0, 0);
}

TEST(EventQueue, EventsLeaveInTheOrderTheyCameIn) {
    EventQueue q;
    for (int16_t i = 0; i < 5; ++i) q.put_back(numbered(i));
    EXPECT_EQ(q.pending(), 5);
    for (int16_t i = 0; i < 5; ++i) EXPECT_EQ(q.take_head().word[0], i);
    EXPECT_TRUE(q.empty());
    EXPECT_EQ(q.pending(), 0);
}

TEST(EventQueue, CountsAcrossTheWrapOfTheTail) {
    EventQueue q;
    // Three events fill slots 30, 31 and 0, leaving the tail at 1, below the head; the count must
    // still be 3.
    q.head = 30;
    q.tail = 30;
    for (int16_t i = 0; i < 3; ++i) q.put_back(numbered(i));
    EXPECT_EQ(q.tail, 1);
    EXPECT_EQ(q.pending(), 3);
    for (int16_t i = 0; i < 3; ++i) EXPECT_EQ(q.take_head().word[0], i);
    EXPECT_TRUE(q.empty());
}

TEST(EventQueue, ThirtyOneFitAndTheThirtySecondIsDroppedWithTheMessage) {
    EventQueue q;
    q.head = q.tail = 7;  // the overflow must not depend on where the ring starts
    testing::internal::CaptureStderr();
    // Equal head and tail mean empty, so one of the 32 slots stays unused and 31 events fit.
    for (int16_t i = 0; i < 31; ++i) q.put_back(numbered(i));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(q.pending(), 31);

    testing::internal::CaptureStderr();
    q.put_back(numbered(99));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Zet error: _ZetPutBackEvent : overflow!\n");
    EXPECT_FALSE(q.empty());
    EXPECT_EQ(q.pending(), 31);
    for (int16_t i = 0; i < 31; ++i) EXPECT_EQ(q.take_head().word[0], i);
    EXPECT_TRUE(q.empty());
}

}  // namespace
}  // namespace zet
