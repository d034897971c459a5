// The vertical-sync tick handler, the countdown routine and the software tick.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "case_name.h"
#include "machine/chips/ports.h"
#include "machine/host/machine.h"
#include "pc98/tick_timer.h"
#include "quiet_machine.h"

namespace pc98_test {
namespace {

using PortWrites = std::vector<std::pair<uint16_t, uint8_t>>;

using test_support::quiet_config;

// A vertical-sync routine that was there before ours; it counts the retraces it sees.
struct PreviousOwner {
    int calls = 0;
    static void routine(void* self) { ++static_cast<PreviousOwner*>(self)->calls; }
    // The vector carries the address of this object, so the object has to stay alive and in place
    // while the vector is installed.
    machine::InterruptVector vector() { return {&PreviousOwner::routine, this}; }
};

class TickTimerTest : public ::testing::Test {
  protected:
    machine::Machine m{quiet_config()};
    PreviousOwner previous;
};

TEST_F(TickTimerTest, InstallUnmasksIrqTwoThenArmsTheRetraceInterrupt) {
    // With every interrupt masked beforehand, the logged value shows that only bit 2 is cleared:
    // 0xff & ~0x04 = 0xfb. The log is switched on afterwards and so leaves this write out.
    m.outp(machine::port_pic_mask, 0xff);
    m.set_port_log(true);
    pc98::TickTimer timer(m);
    timer.install_tick_handler();
    // The comparison fixes the order as well: IRQ 2 is opened at the interrupt controller before
    // the write to port 0x64 asks for a retrace interrupt.
    EXPECT_EQ(m.port_log(), (PortWrites{{0x02, 0xfb}, {0x64, 0x00}}));
    EXPECT_NE(m.dos_get_vector(0x0a), machine::InterruptVector{});
    timer.remove_tick_handler();
    EXPECT_EQ(m.inp(machine::port_pic_mask) & 0x04, 0);  // removal leaves IRQ 2 unmasked
}

TEST_F(TickTimerTest, HandlerCountsEveryRetraceAndChainsThePreviousVector) {
    m.dos_set_vector(0x0a, previous.vector());
    pc98::TickTimer timer(m);
    timer.install_tick_handler();
    m.advance_retraces(3);
    EXPECT_EQ(timer.state.tick_counter, 3);
    EXPECT_EQ(previous.calls, 3);
    m.advance_retraces(300);
    // The counter is one byte and wraps, so 303 retraces read as 303 - 256 = 47, while the chained
    // routine has seen all 303.
    EXPECT_EQ(timer.state.tick_counter, uint8_t(303));
    EXPECT_EQ(previous.calls, 303);
}

TEST_F(TickTimerTest, RemovalRestoresExactlyThePreviousVector) {
    const machine::InterruptVector original = m.dos_get_vector(0x0a);
    {
        pc98::TickTimer timer(m);
        timer.install_tick_handler();
        timer.remove_tick_handler();
        EXPECT_EQ(m.dos_get_vector(0x0a), original);
        m.dos_set_vector(0x0a, previous.vector());
        timer.install_tick_handler();
        // Saving the vector again would store our own handler as the previous one; it would then
        // chain to itself, and removal would put it back instead of the real owner.
        timer.install_tick_handler();  // a second install keeps the first saved vector
        timer.remove_tick_handler();
        EXPECT_EQ(m.dos_get_vector(0x0a), previous.vector());
        // The count is kept to show that retraces after removal no longer reach the timer.
        const uint8_t ticks = timer.state.tick_counter;
        m.advance_retraces(5);
        EXPECT_EQ(timer.state.tick_counter, ticks);
        timer.install_tick_handler();
    }  // a timer that goes away takes its handler with it
    EXPECT_EQ(m.dos_get_vector(0x0a), previous.vector());
}

struct CountdownCase {
    const char* name;
    // Elapsed time is the difference in one byte, which stays right across a wrap: from 250 to 4
    // is 10 ticks. At most 255 can be told apart, as from 1 to 0, which takes 300 down to 45.
    uint8_t last_tick, tick;
    int16_t before, after;
};

class CountdownTest : public TickTimerTest, public ::testing::WithParamInterface<CountdownCase> {};

TEST_P(CountdownTest, SubtractsElapsedTicksDownToZero) {
    const CountdownCase& c = GetParam();
    pc98::TickTimer timer(m);
    timer.state.last_tick = c.last_tick;
    timer.state.tick_counter = c.tick;
    int16_t countdown = c.before;
    timer.advance_countdown(&countdown);
    EXPECT_EQ(countdown, c.after);
    // last_tick catches up even when the countdown is already zero, so old ticks are not charged
    // to the next countdown.
    EXPECT_EQ(timer.state.last_tick, c.tick);
}

INSTANTIATE_TEST_SUITE_P(Examples, CountdownTest,
                         ::testing::Values(CountdownCase{"no_time_passed", 7, 7, 15, 15},
                                           CountdownCase{"one_tick", 7, 8, 15, 14},
                                           CountdownCase{"stops_at_zero", 10, 15, 3, 0},
                                           CountdownCase{"counter_wrapped", 250, 4, 20, 10},
                                           CountdownCase{"zero_stays_zero", 0, 9, 0, 0},
                                           CountdownCase{"most_ticks", 1, 0, 300, 45}),
                         CaseName());

TEST_F(TickTimerTest, PollsFollowTheRetracesOfTheVirtualClock) {
    pc98::TickTimer timer(m);
    timer.install_tick_handler();
    int16_t countdown = 15;
    m.advance_retraces(5);
    timer.poll_tick(&countdown);
    EXPECT_EQ(countdown, 10);
    // No tick has passed since the last poll, so polling often does not make the countdown run
    // faster.
    timer.poll_tick(&countdown);  // within the same retrace
    EXPECT_EQ(countdown, 10);
    countdown = 3;
    m.advance_retraces(5);
    timer.poll_tick(&countdown);
    EXPECT_EQ(countdown, 0);
    timer.remove_tick_handler();
}

TEST_F(TickTimerTest, SoftwareDivisorTicksEveryNthPollAndLeavesTheInterruptAlone) {
    const machine::InterruptVector original = m.dos_get_vector(0x0a);
    m.set_port_log(true);
    pc98::TickTimer timer(m);
    // The divisor has to be set before the install, which then leaves the vector and the ports
    // alone.
    timer.state.software_tick_divisor = 8;
    timer.install_tick_handler();
    int16_t countdown = 15;
    for (int poll = 1; poll <= 16; ++poll) {
        // Retraces go on during the polls to show that they do not count here. Only polls 8 and 16
        // tick, so the countdown goes from 15 to 13.
        m.advance_retraces(1);
        timer.poll_tick(&countdown);
        EXPECT_EQ(timer.state.tick_counter, poll / 8) << "poll " << poll;
    }
    EXPECT_EQ(countdown, 13);
    timer.remove_tick_handler();
    EXPECT_TRUE(m.port_log().empty());
    EXPECT_EQ(m.dos_get_vector(0x0a), original);
}

}  // namespace
}  // namespace pc98_test
