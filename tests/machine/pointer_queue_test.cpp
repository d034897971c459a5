/*
 * Feeds a PointerQueue the moves and button changes a host reports between two polls, then checks
 * the samples that take() hands back. The table of cases fills a fresh queue with events and
 * compares a run of readings with the expected list. Two further tests mix reporting with reading:
 * one sets take(), which hands out waiting samples in order, against latest(), which tells the
 * newest state, and the other reports far more transitions than the queue's limit.
 */
#include "machine/front_ends/pointer_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace machine {
namespace {

// What the host reports between two polls.
struct HostEvent {
    enum Kind { move, down, up } kind;
    int x = 0, y = 0;  // move
    // A mask, not a bit number: 1 and 2 held together read as 3.
    uint8_t bit = 0;   // down, up
};
HostEvent move_to(int x, int y) {
    return {HostEvent::move, x, y, 0};
}
HostEvent down(uint8_t bit) {
    return {HostEvent::down, 0, 0, bit};
}
HostEvent up(uint8_t bit) {
    return {HostEvent::up, 0, 0, bit};
}

struct QueueCase {
    std::string name;
    std::vector<HostEvent> before_first_poll;
    std::vector<PointerSample> readings;  // of the polls that follow, nothing reported meanwhile
};

// GoogleTest finds this by argument-dependent lookup and shows a failing case by its name.
void PrintTo(const QueueCase& c, std::ostream* out) {
    *out << c.name;
}

class PointerQueueReadings : public ::testing::TestWithParam<QueueCase> {};

TEST_P(PointerQueueReadings, EveryTransitionIsReadOnce) {
    PointerQueue queue;
    for (const HostEvent& e : GetParam().before_first_poll) {
        if (e.kind == HostEvent::move)
            queue.move(e.x, e.y);
        else
            queue.button(e.bit, e.kind == HostEvent::down);
    }
    std::vector<PointerSample> got;
    // Takes as many samples as the case lists. A list that ends in a repeated sample also shows
    // that nothing more was waiting, since a drained queue repeats its last state.
    for (std::size_t i = 0; i < GetParam().readings.size(); ++i) got.push_back(queue.take());
    EXPECT_EQ(got, GetParam().readings);
}

// In BothButtonsDownInOneReading the two presses share one sample, 3. The release of 1 changes a
// bit that this sample has already changed, so it starts the next sample, which the release of 2
// joins.
INSTANTIATE_TEST_SUITE_P(
    Host, PointerQueueReadings,
    ::testing::Values(QueueCase{"NothingReported", {}, {{0, 0, 0}, {0, 0, 0}}},
                      QueueCase{"MotionIsMerged",
                                {move_to(1, 2), move_to(3, 4), move_to(5, 6)},
                                {{5, 6, 0}, {5, 6, 0}}},
                      QueueCase{"PressAndReleaseMakeAClick",
                                {move_to(10, 20), down(1), up(1)},
                                {{10, 20, 1}, {10, 20, 0}, {10, 20, 0}}},
                      QueueCase{"TwoQuickClicksMakeTwo",
                                {down(1), up(1), down(1), up(1)},
                                {{0, 0, 1}, {0, 0, 0}, {0, 0, 1}, {0, 0, 0}, {0, 0, 0}}},
                      QueueCase{
                          "RightClick", {move_to(7, 8), down(2), up(2)}, {{7, 8, 2}, {7, 8, 0}}},
                      QueueCase{"BothButtonsDownInOneReading",
                                {down(1), down(2), up(1), up(2)},
                                {{0, 0, 3}, {0, 0, 0}}},
                      QueueCase{"ATransitionIsReadWhereItHappened",
                                {move_to(10, 10), down(1), move_to(50, 60), up(1), move_to(90, 90)},
                                {{10, 10, 1}, {50, 60, 0}, {90, 90, 0}}},
                      QueueCase{"AClickThenAClickElsewhere",
                                {move_to(10, 10), down(1), up(1), move_to(30, 40), down(1), up(1)},
                                {{10, 10, 1}, {10, 10, 0}, {30, 40, 1}, {30, 40, 0}}},
                      QueueCase{"ARepeatedStateIsNoTransition",
                                {down(1), down(1), up(2), move_to(0, 0)},
                                {{0, 0, 1}, {0, 0, 1}}}),
    [](const auto& test) { return test.param.name; });

TEST(PointerQueue, ReadingsFollowTheHostBetweenPolls) {
    PointerQueue queue;
    queue.move(100, 50);
    queue.button(1, true);
    EXPECT_EQ(queue.take(), (PointerSample{100, 50, 1}));
    queue.move(120, 60);  // a drag
    EXPECT_EQ(queue.take(), (PointerSample{120, 60, 1}));
    EXPECT_EQ(queue.latest(), (PointerSample{120, 60, 1}));
    queue.button(1, false);
    queue.button(1, true);
    EXPECT_EQ(queue.latest(), (PointerSample{120, 60, 1}));  // the host is down again
    EXPECT_EQ(queue.take().buttons, 0);                      // but the release is read first
    EXPECT_EQ(queue.take().buttons, 1);
}

TEST(PointerQueue, AProgramThatStopsPollingCatchesUpWithTheHost) {
    PointerQueue queue;
    // Even i presses and odd i releases; the count is even, so the last event is a release and
    // latest() ends with no button down.
    for (std::size_t i = 0; i < 10 * PointerQueue::limit; ++i) queue.button(1, i % 2 == 0);
    // Gives the newest state a position of its own: otherwise an earlier release would read {0, 0,
    // 0}, equal latest() and end the loop below too soon.
    queue.move(3, 4);
    int readings = 0;
    while (!(queue.take() == queue.latest())) ++readings;
    EXPECT_LE(readings, int(PointerQueue::limit) + 1);
    EXPECT_EQ(queue.latest(), (PointerSample{3, 4, 0}));
}

}  // namespace
}  // namespace machine
