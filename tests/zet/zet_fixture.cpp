/*
 * Builds the machine, display and window system that the window tests run on, and plays the
 * application's part towards them. Pointer input comes from a script that the machine reads
 * through its front end. ZetTest opens the system over a random picture and closes it again, while
 * drain_queue takes events and paints clients in between. The remaining helpers copy the planes
 * and compare them.
 */
#include "zet_fixture.h"

#include <random>
#include <string>

#include "quiet_machine.h"

namespace zet_test {

machine::Config test_config(int memory_kb) {
    machine::Config config = test_support::quiet_config(memory_kb);
    config.pointing_device = true;
    return config;
}

// The last sample is never removed, so a script of A, B answers A, B, B and so on. The hook runs
// before the sample is fetched and may still change the script. The script must never be empty,
// since front() needs an element.
machine::PointerSample ScriptedPointer::pointer() {
    ++readings;
    if (on_reading) on_reading();
    machine::PointerSample s = samples.front();
    if (samples.size() > 1) samples.pop_front();
    return s;
}

// The members are built in the order of their declaration: the scratch directory is entered first,
// then each layer gets the one below it. Destruction runs the other way, so no layer outlives what
// it refers to.
Rig::Rig(const machine::Config& config)
    : machine(std::make_unique<machine::Machine>(config)),
      display(std::make_unique<pc98::Display>(*machine)),
      z(std::make_unique<Zet>(*display)) {
    auto front_end = std::make_unique<ScriptedPointer>();
    // Kept before the move, after which the machine owns the object; the pointer is good only
    // while the machine lives.
    pointer = front_end.get();
    machine->set_front_end(std::move(front_end));
}

void Rig::paint_picture(uint32_t seed) {
    // The standard fixes this generator's sequence, so the same seed gives the same picture on
    // every platform.
    std::mt19937 random(seed);
    machine::Planes& planes = machine->state().planes;
    for (int p = 0; p < 4; ++p)
        for (uint32_t i = 0; i < machine::plane_bytes; ++i)
            planes.set_byte(p, i, uint8_t(random()));
}

Planes Rig::planes() {
    return machine->state().planes.split();
}

void Rig::pointer_script(std::initializer_list<machine::PointerSample> samples) {
    pointer->samples.assign(samples);
}

ZetEvent Rig::next_event_at(int x, int y, uint8_t buttons) {
    // The one sample stays in place, so further readings during the same call see the same
    // position and buttons.
    pointer_script({{x, y, buttons}});
    ZetEvent ev;
    ZetNextEvent(*z, &ev);
    return ev;
}

int16_t pixel(const Planes& planes, int x, int y) {
    return int16_t(machine::pixel_index(
        [&](int plane, uint16_t offset) { return planes[size_t(plane)][offset]; }, x, y));
}

void paint_client(Zet& z, ZetWindow w) {
    const Window& win = z.windows[size_t(w)];
    // Gives a colour from 1 to 14, never 0 or 15. A client at (100, 50) gets (12 + 50) % 14 + 1 =
    // 7. The colour depends on the place alone, so painting again gives the same pixels.
    ZetContextValues values{0, int16_t((win.x / 8 + win.y) % 14 + 1), 0, nullptr};
    ZetContext c = ZetNewContext(z, context_foreground_bit, &values);
    z.pc98.draw_begin();
    ZetFillBox(z, w, c, 0, 0, win.width, win.height);
    z.pc98.draw_end();
    ZetFreeContext(z, c);
}

void ZetTest::SetUp() {
    rig.paint_picture();
    ZetOpen(z(), nullptr);
    // The pointer rests in the top-left corner, where the tests open no window.
    rig.pointer_script({{0, 0, 0}});
}

void ZetTest::TearDown() {
    // Checked before the close, so it covers the opening and the test body.
    EXPECT_EQ(rig.machine->bracket_violations(), 0u);
    ZetClose(z(), &z().display);
}

std::vector<ZetEvent> ZetTest::drain_queue() {
    std::vector<ZetEvent> events;
    while (ZetEventsPending(z()) > 0) {
        ZetEvent ev;
        ZetNextEvent(z(), &ev);
        // Not all pending work ends in an event for the caller, so an empty result is skipped and
        // the loop goes on.
        if (ev.type == NoEvent) continue;
        events.push_back(ev);
        const Window* win = z().window(ev.window);
        // The client is painted before the next event is taken, because a window above may be
        // about to save these pixels. A window that has been freed since is not painted.
        if (ev.type == Expose && win && win->kind != window_free) paint_client(z(), ev.window);
    }
    return events;
}

std::vector<ZetWindow> ZetTest::open_windows(std::span<const Geometry> windows) {
    std::vector<ZetWindow> opened;
    for (const Geometry& g : windows) {
        opened.push_back(ZetOpenWindow(z(), 0, g.x, g.y, g.width, g.height, 1, 0, 15));
        // Opening queues no Expose, so one is requested here. Draining it at once lets the next
        // window save a painted client beneath it.
        ZetQueueExpose(z(), opened.back());
        drain_queue();
    }
    return opened;
}

::testing::AssertionResult SamePlanes(const Planes& expected, const Planes& actual) {
    for (size_t p = 0; p < 4; ++p) {
        for (size_t i = 0; i < expected[p].size(); ++i) {
            if (expected[p][i] == actual[p][i]) continue;
            // A plane row is 80 bytes, 640 pixels at eight a byte: byte 4010 is row 50, byte
            // column 10.
            int row = int(i / 80), column = int(i % 80);
            return ::testing::AssertionFailure()
                   << "plane " << p << " byte " << i << " (row " << row << ", byte column "
                   << column << "): expected 0x" << std::hex << int(expected[p][i]) << ", got 0x"
                   << int(actual[p][i]);
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace zet_test
