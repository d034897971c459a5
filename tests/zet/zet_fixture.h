// A fresh machine with a picture on its planes, the display layer and the window system over it.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "machine/front_ends/front_end.h"
#include "machine/host/machine.h"
#include "machine/host/state.h"
#include "pc98/display.h"
#include "scratch_dir.h"
#include "zet/zet.h"

namespace zet_test {

using namespace zet;

using Planes = std::array<machine::Plane, 4>;

// A machine of so little memory that no frame gets a block of its own.
constexpr int low_memory_kb = 76;

// Each test runs in a directory of its own, so that backing files of tests running side by side
// never meet.
struct ScratchDirectory : test_support::ScratchDir {
    ScratchDirectory() : ScratchDir("zet_test") { enter(); }
};

machine::Config test_config(int memory_kb = 640);

struct Rig {
    explicit Rig(const machine::Config& config = test_config());

    // Fills all four planes, the hidden bytes included, with a reproducible picture.
    void paint_picture(uint32_t seed = 1);
    // The four planes' 32,768 bytes each, read with the cursor hidden.
    Planes planes();
    // Pointer samples for the next readings of the driver, one a reading; the last one stays.
    void pointer_script(std::initializer_list<machine::PointerSample> samples);
    // One reading at (x, y) with the buttons (1 left, 2 right), then one ZetNextEvent.
    ZetEvent next_event_at(int x, int y, uint8_t buttons = 0);

    ScratchDirectory scratch;
    class ScriptedPointer* pointer = nullptr;  // owned by the machine
    std::unique_ptr<machine::Machine> machine;
    std::unique_ptr<pc98::Display> display;
    std::unique_ptr<Zet> z;
};

// Colour index of pixel (x, y) in a copy of the planes.
int16_t pixel(const Planes& planes, int x, int y);

struct Geometry {
    int16_t x, y, width, height;
};

// A pointer that the test scripts reading by reading.
class ScriptedPointer final : public machine::FrontEnd {
  public:
    std::deque<machine::PointerSample> samples{machine::PointerSample{}};
    int readings = 0;
    std::function<void()> on_reading;  // called at every reading, before it is answered

    bool has_pointer() const override { return true; }
    machine::PointerSample pointer() override;
    void pump(machine::KeyBuffer&) override {}
    bool shows_screen() const override { return false; }
    void present(const machine::Frame&) override {}
    void show_cursor(bool) override {}
    void wait(std::chrono::steady_clock::time_point) override {}
};

// Paints a client the way the application does on Expose, in a colour that its place decides.
void paint_client(Zet& z, ZetWindow w);

// A test over a fresh opened window system; the drawing bracket is never broken.
class ZetTest : public ::testing::Test {
  protected:
    explicit ZetTest(const machine::Config& config = test_config()) : rig(config) {}
    void SetUp() override;
    void TearDown() override;
    // Works off the queue, painting every client that gets an Expose; returns the events.
    std::vector<ZetEvent> drain_queue();
    // Opens top-level windows in turn, each painted once it is open.
    std::vector<ZetWindow> open_windows(std::span<const Geometry> windows);

    Rig rig;
    Zet& z() { return *rig.z; }
};

// Byte offset and plane of the first difference, for readable failures.
::testing::AssertionResult SamePlanes(const Planes& expected, const Planes& actual);

}  // namespace zet_test
