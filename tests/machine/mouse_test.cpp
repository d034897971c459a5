#include <gtest/gtest.h>

#include "machine/chips/ports.h"
#include "machine/host/machine.h"
#include "machine/host/state.h"
#include "quiet_machine.h"
#include "tests/support/test_front_end.h"

namespace machine {
namespace {

using test_support::quiet_config;

Regs call(Machine& m, uint16_t ax) {
    Regs r{ax};
    m.int33(r);
    return r;
}

TEST(Mouse, ResetReportsWhetherThereIsAPointingDevice) {
    Machine none(quiet_config());
    Regs r = call(none, 0);
    EXPECT_EQ(r.ax, 0);
    EXPECT_EQ(r.bx, 0);

    Config config = quiet_config();
    config.pointing_device = true;
    Machine configured(config);
    r = call(configured, 0);
    EXPECT_EQ(r.ax, 0xffff);
    EXPECT_EQ(r.bx, 2);

    Machine with_front_end(quiet_config());
    with_front_end.set_front_end(std::make_unique<TestFrontEnd>());
    EXPECT_EQ(call(with_front_end, 0).ax, 0xffff);
}

TEST(Mouse, CursorShowsOnlyWhenShowsCatchUpWithHides) {
    Machine m(quiet_config());
    EXPECT_FALSE(m.cursor_shown());
    call(m, 1);
    EXPECT_TRUE(m.cursor_shown());
    call(m, 1);  // the counter stops at 0
    call(m, 2);
    EXPECT_FALSE(m.cursor_shown());
    call(m, 2);
    call(m, 1);
    EXPECT_FALSE(m.cursor_shown());  // two hides need two shows
    call(m, 1);
    EXPECT_TRUE(m.cursor_shown());
    call(m, 0);  // a reset hides it again
    EXPECT_FALSE(m.cursor_shown());
    EXPECT_EQ(m.mouse_calls(0), 1);
    EXPECT_EQ(m.mouse_calls(1), 4);
    EXPECT_EQ(m.mouse_calls(2), 2);
    EXPECT_EQ(m.mouse_calls(3), 0);
}

TEST(Mouse, PollReadsTheFrontEndPointer) {
    Machine m(quiet_config());
    auto owned = std::make_unique<TestFrontEnd>();
    TestFrontEnd* front_end = owned.get();
    m.set_front_end(std::move(owned));
    front_end->sample = {123, 321, 2};
    Regs r = call(m, 3);
    EXPECT_EQ(r.bx, 2);
    EXPECT_EQ(r.cx, 123);
    EXPECT_EQ(r.dx, 321);
    EXPECT_EQ(m.mouse_calls(3), 1);
}

TEST(Mouse, APressBetweenTwoPollsIsKeptForOnePoll) {
    Machine m(quiet_config());
    auto owned = std::make_unique<TestFrontEnd>();
    TestFrontEnd* front_end = owned.get();
    front_end->from_host = true;  // what the host reports between two polls is queued
    m.set_front_end(std::move(owned));
    auto buttons = [&] { return call(m, 3).bx; };
    front_end->host.move(40, 30);
    front_end->host.button(1, true);
    front_end->host.button(1, false);
    EXPECT_EQ(buttons(), 1);
    EXPECT_EQ(buttons(), 0);
    front_end->host.button(2, true);
    front_end->host.button(2, false);
    front_end->host.button(2, true);
    front_end->host.button(2, false);
    EXPECT_EQ(buttons(), 2);
    EXPECT_EQ(buttons(), 0);
    EXPECT_EQ(buttons(), 2);
    Regs last = call(m, 3);
    EXPECT_EQ(last.bx, 0);
    EXPECT_EQ(last.cx, 40);
    EXPECT_EQ(last.dx, 30);
}

TEST(Keyboard, FrontEndKeysAreReadInOrder) {
    Machine m(quiet_config());
    auto owned = std::make_unique<TestFrontEnd>();
    TestFrontEnd* front_end = owned.get();
    m.set_front_end(std::move(owned));
    EXPECT_FALSE(m.kbhit());
    front_end->pending_keys = {'a', key_escape};
    EXPECT_TRUE(m.kbhit());
    EXPECT_EQ(m.getch(), 'a');
    EXPECT_EQ(m.getch(), key_escape);
    EXPECT_FALSE(m.kbhit());
    EXPECT_EQ(m.getch(), -1);  // the virtual clock without a script can never bring a key
}

TEST(FrontEnd, PresentedAtRetracesOnlyWhenTheScreenChanged) {
    Machine m(quiet_config());
    auto owned = std::make_unique<TestFrontEnd>();
    TestFrontEnd* front_end = owned.get();
    m.set_front_end(std::move(owned));
    m.advance_retraces(1);
    EXPECT_EQ(front_end->presents, 1);  // a new front end shows the screen once
    m.advance_retraces(3);
    EXPECT_EQ(front_end->presents, 1);
    m.vram_write(0, 0, 1);
    m.vram_write(0, 1, 1);
    EXPECT_EQ(front_end->presents, 1);  // not before the next retrace
    m.advance_retraces(2);
    EXPECT_EQ(front_end->presents, 2);
    m.outp(machine::port_palette_index, 1);
    m.outp(machine::port_palette_green, 1);
    m.advance_retraces(1);
    EXPECT_EQ(front_end->presents, 3);
}

}  // namespace
}  // namespace machine
