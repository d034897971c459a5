#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "machine/chips/ports.h"
#include "machine/host/machine.h"
#include "machine/host/state.h"
#include "quiet_machine.h"

namespace machine {
namespace {

// A tick handler the way the window system installs one: count, chain the previous vector,
// re-arm the CRT interrupt.
struct TickHandler {
    Machine* machine = nullptr;
    InterruptVector previous;
    int ticks = 0;
    bool rearm = true;

    static void routine(void* context) {
        auto* self = static_cast<TickHandler*>(context);
        ++self->ticks;
        self->previous.call();
        if (self->rearm) self->machine->outp(machine::port_vsync, 0);
    }
    void install() {
        previous = machine->dos_get_vector(0x0a);
        machine->dos_set_vector(0x0a, {&routine, this});
    }
};

class Retrace : public ::testing::Test {
  protected:
    Retrace() : m(test_support::quiet_config()) { handler.machine = &m; }
    void unmask() { m.outp(machine::port_pic_mask, m.inp(machine::port_pic_mask) & 0xfb); }
    Machine m;
    TickHandler handler;
};

TEST_F(Retrace, DeliveredOnlyWhileUnmaskedAndArmed) {
    handler.install();
    m.advance_retraces(3);  // masked and not armed
    EXPECT_EQ(handler.ticks, 0);
    m.outp(machine::port_vsync, 0);
    m.advance_retraces(3);  // armed but still masked
    EXPECT_EQ(handler.ticks, 0);
    unmask();
    m.advance_retraces(1);  // the arming of before is still pending
    EXPECT_EQ(handler.ticks, 1);
    m.advance_retraces(5);
    EXPECT_EQ(handler.ticks, 6);
    m.outp(machine::port_pic_mask, 0x04);
    m.advance_retraces(5);
    EXPECT_EQ(handler.ticks, 6);
    EXPECT_EQ(m.retrace_count(), 17u);
}

TEST_F(Retrace, OneCallPerRetraceAndNoneWithoutRearming) {
    handler.install();
    handler.rearm = false;
    unmask();
    m.outp(machine::port_vsync, 0);
    m.advance_retraces(10);
    EXPECT_EQ(handler.ticks, 1);
    m.outp(machine::port_vsync, 0);
    m.outp(machine::port_vsync, 0);  // arming twice still gives one interrupt
    m.advance_retraces(1);
    m.advance_retraces(1);
    EXPECT_EQ(handler.ticks, 2);
}

TEST_F(Retrace, ChainedDefaultVectorEndsTheInterrupt) {
    handler.install();
    unmask();
    m.outp(machine::port_vsync, 0);
    m.set_port_log(true);
    m.advance_retraces(2);
    EXPECT_EQ(handler.ticks, 2);
    using Log = std::vector<std::pair<uint16_t, uint8_t>>;
    EXPECT_EQ(m.port_log(), (Log{{0x00, 0x20}, {0x64, 0}, {0x00, 0x20}, {0x64, 0}}));

    // Removing the handler puts back exactly the previous vector.
    m.dos_set_vector(0x0a, handler.previous);
    m.advance_retraces(1);
    EXPECT_EQ(handler.ticks, 2);
}

TEST_F(Retrace, TwoHandlersBothSeeEveryRetrace) {
    TickHandler second;
    second.machine = &m;
    handler.rearm = false;
    handler.install();
    second.install();  // chains to the first, which chains to the machine's own routine
    unmask();
    m.outp(machine::port_vsync, 0);
    m.advance_retraces(4);
    EXPECT_EQ(second.ticks, 4);
    EXPECT_EQ(handler.ticks, 4);
}

TEST_F(Retrace, PollsDeliverPassedRetraces) {
    handler.install();
    unmask();
    m.outp(machine::port_vsync, 0);
    m.state().clock.virtual_retraces += 3;  // time passes outside the machine
    EXPECT_EQ(handler.ticks, 0);
    Regs poll{3};
    m.int33(poll);
    EXPECT_EQ(handler.ticks, 3);
}

TEST(RealClock, RetracesFollowTheHostClock) {
    Machine m;  // the real clock
    uint64_t before = m.retrace_count();
    Regs poll{3};
    for (int i = 0; i < 3; ++i) m.int33(poll);  // nothing new: each waits for a retrace
    EXPECT_GE(m.retrace_count(), before + 3);
}

// Drawing calls look at the real clock too, so a retrace that passes while a program only draws
// is handed over within 64 of its calls.
TEST(RealClock, DrawingCallsHandOverPassedRetraces) {
    struct Case {
        const char* what;
        void (*draw)(Machine&);
    };
    const Case cases[] = {
        {"byte write", [](Machine& m) { m.grcg_write(0, 0xff); }},
        {"fill", [](Machine& m) { m.grcg_fill(0, 0xff, 80); }},
    };
    for (const Case& c : cases) {
        Machine m;  // the real clock
        TickHandler handler;
        handler.machine = &m;
        handler.install();
        m.outp(machine::port_pic_mask, m.inp(machine::port_pic_mask) & 0xfb);
        m.outp(machine::port_grcg_mode, 0xc0);
        m.outp(machine::port_vsync, 0);
        c.draw(m);
        const int before = handler.ticks;
        std::this_thread::sleep_for(std::chrono::milliseconds(40));  // two retraces or more
        for (int i = 0; i < 64; ++i) c.draw(m);
        EXPECT_GT(handler.ticks, before) << c.what;
    }
}

}  // namespace
}  // namespace machine
