// The mouse link: driver detection, the pointer state with its edges, cursor show and hide.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "case_name.h"
#include "machine/host/machine.h"
#include "pc98/display.h"
#include "quiet_machine.h"
#include "tests/support/test_front_end.h"

namespace pc98_test {
namespace {

// Joins a machine that has a pointing device to a scripted front end. A test writes the next
// reading into mouse->sample and then calls pointer_poll or a cursor method on the display.
class PointerTest : public ::testing::Test {
  protected:
    PointerTest() {
        machine::Config config = test_support::quiet_config();
        config.pointing_device = true;
        m = std::make_unique<machine::Machine>(config);
        auto front = std::make_unique<machine::TestFrontEnd>();
        // The raw pointer is taken before the move, because front is null afterwards.
        mouse = front.get();
        m->set_front_end(std::move(front));
        display = std::make_unique<pc98::Display>(*m);
    }
    // Runs after each test of this fixture and those derived from it, so each of them also checks
    // that drawing kept to its bracket.
    void TearDown() override { EXPECT_EQ(m->bracket_violations(), 0u); }

    // Members are destroyed in reverse order, so the display, which is built on *m, goes before
    // the machine.
    std::unique_ptr<machine::Machine> m;
    // Not an owner: the front end was handed to the machine, so this pointer must not be deleted
    // or used after m is gone.
    machine::TestFrontEnd* mouse = nullptr;
    std::unique_ptr<pc98::Display> display;
};

TEST_F(PointerTest, ResetFindsATwoButtonDriver) {
    EXPECT_EQ(display->pointer_reset(), 2);
}

// A plain TEST, because the fixture's constructor switches the pointing device on.
TEST(PointerResetTest, NoPointingDeviceMeansNoDriver) {
    machine::Machine m(test_support::quiet_config());
    pc98::Display display(m);
    EXPECT_EQ(display.pointer_reset(), 0);
}

// One poll: what the driver reports, then the pointer state it must leave.
struct PollStep {
    int x, y;
    uint8_t buttons;  // bit 0 left, bit 1 right
    // left is 0 or 1 and right is 0 or 2, the button's own bit value. The four edge fields are 0
    // or 1 and hold for a single poll.
    int16_t left, right, left_pressed, left_released, right_pressed, right_released;
};

struct PollCase {
    const char* name;
    std::vector<PollStep> steps;
};

class PollTest : public PointerTest, public ::testing::WithParamInterface<PollCase> {};

// The steps of a case share one display, so the edges expected in a step depend on the reading
// before it. Reordering steps changes what they must report.
TEST_P(PollTest, ButtonStatesAndEdgesBetweenConsecutiveReadings) {
    int n = 0;
    for (const PollStep& s : GetParam().steps) {
        mouse->sample = {s.x, s.y, s.buttons};
        display->pointer_poll();
        const pc98::PointerState& p = display->pointer;
        SCOPED_TRACE("poll " + std::to_string(++n));
        EXPECT_EQ(p.pointer_x, s.x);
        EXPECT_EQ(p.pointer_y, s.y);
        EXPECT_EQ(p.left_button, s.left);
        EXPECT_EQ(p.right_button, s.right);
        EXPECT_EQ(p.left_pressed, s.left_pressed);
        EXPECT_EQ(p.left_released, s.left_released);
        EXPECT_EQ(p.right_pressed, s.right_pressed);
        EXPECT_EQ(p.right_released, s.right_released);
    }
}

// In press_hold_release the left button reads 0, 1, 1, 0, 0, so left_pressed is set in the second
// poll alone and left_released in the fourth alone. When the buttons go from 3 to 2, the left one
// reports a release and the right one, still held, reports no edge. A button down at the very
// first poll counts as pressed then.
INSTANTIATE_TEST_SUITE_P(Sequences, PollTest,
                         ::testing::Values(PollCase{"press_hold_release",
                                                    {{10, 20, 0, 0, 0, 0, 0, 0, 0},
                                                     {11, 21, 1, 1, 0, 1, 0, 0, 0},
                                                     {12, 22, 1, 1, 0, 0, 0, 0, 0},
                                                     {13, 23, 0, 0, 0, 0, 1, 0, 0},
                                                     {13, 23, 0, 0, 0, 0, 0, 0, 0}}},
                                           PollCase{"right_button_reads_two",
                                                    {{0, 0, 2, 0, 2, 0, 0, 1, 0},
                                                     {0, 0, 2, 0, 2, 0, 0, 0, 0},
                                                     {0, 0, 0, 0, 0, 0, 0, 0, 1}}},
                                           PollCase{"both_down_in_one_reading",
                                                    {{5, 5, 0, 0, 0, 0, 0, 0, 0},
                                                     {5, 5, 3, 1, 2, 1, 0, 1, 0},
                                                     {5, 5, 2, 0, 2, 0, 1, 0, 0}}},
                                           PollCase{"already_down_at_the_first_poll",
                                                    {{639, 399, 1, 1, 0, 1, 0, 0, 0}}}),
                         CaseName());

TEST_F(PointerTest, ClickBetweenTwoPollsIsNotSeen) {
    display->pointer_poll();
    // The front end holds just the latest sample, so the second assignment replaces the first
    // before pointer_poll reads it.
    mouse->sample.buttons = 1;  // pressed and released again before the next poll
    mouse->sample.buttons = 0;
    display->pointer_poll();
    const pc98::PointerState& p = display->pointer;
    EXPECT_EQ(p.left_button, 0);
    EXPECT_EQ(p.left_pressed, 0);
    EXPECT_EQ(p.left_released, 0);
}

// The display passes on real changes only. In mouse_calls, 1 counts shows and 2 counts hides:
// show, hide, hide, show makes two shows and one hide, because the repeated hide is dropped, as is
// the extra show at the end.
TEST_F(PointerTest, ShowAndHideNeverPileUpInTheDriver) {
    display->cursor_hide();  // hidden after the reset: no call
    EXPECT_EQ(m->mouse_calls(2), 0);
    display->cursor_show();
    display->cursor_hide();
    display->cursor_hide();
    display->cursor_show();
    EXPECT_TRUE(m->cursor_shown());
    EXPECT_EQ(m->mouse_calls(1), 2);
    EXPECT_EQ(m->mouse_calls(2), 1);
    display->cursor_show();
    EXPECT_EQ(m->mouse_calls(1), 2);
}

// One hide covers the whole box, not one for each edge, and the cursor is visible again
// afterwards.
TEST_F(PointerTest, XorBoxHidesTheCursorAroundItsPlaneAccess) {
    display->cursor_show();
    display->xor_box(0, 0, 10, 10);
    EXPECT_TRUE(m->cursor_shown());
    EXPECT_EQ(m->mouse_calls(2), 1);
}

}  // namespace
}  // namespace pc98_test
