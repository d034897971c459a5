// A fixture for tests that run the editor's main loop turn by turn over a machine whose
// pointer and keys the test sets, with a driver whose palette entry i is (i, i, i).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "driver_block.h"
#include "kolva/app.h"
#include "kolva/main_loop.h"
#include "quiet_machine.h"
#include "scratch_dir.h"
#include "tests/support/test_front_end.h"

namespace kolva::testing {

inline constexpr uint8_t left = 1, right = 2;

class EditorTest : public ::testing::Test {
  protected:
    EditorTest() {
        auto owned = std::make_unique<machine::TestFrontEnd>();
        front_end = owned.get();
        machine.set_front_end(std::move(owned));
        DriverBlock driver;
        for (uint8_t i = 0; i < 16; ++i) driver.palette[i] = {i, i, i};
        app.palette.resident = {install_driver_block(machine, driver), 0};
        display = zet::ZetOpen(app.zet, nullptr);
        app.options.color_file = color_file.c_str();
    }
    ~EditorTest() override { zet::ZetClose(app.zet, display); }

    void start() {
        ASSERT_EQ(start_main_loop(app), 0);
        turns(3);  // the first, full refresh
    }
    // The pointer as the next poll sees it.
    void pointer(int x, int y, uint8_t buttons = 0) { front_end->sample = {x, y, buttons}; }
    void turns(int n) {
        for (int i = 0; i < n && !loop.quit; ++i) run_turn(app, loop);
    }
    // Runs turns until the pointer has been polled with the current sample.
    void poll() {
        uint64_t calls = uint64_t(machine.mouse_calls(3));
        for (int i = 0; i < 10 && uint64_t(machine.mouse_calls(3)) == calls; ++i) turns(1);
    }
    void click(int x, int y, uint8_t button = left) {
        pointer(x, y, button);
        poll();
        pointer(x, y);
        poll();
    }
    BankCell& entry(int row, int column) { return app.palette.bank[size_t(row)][size_t(column)]; }

    static machine::Config config() {
        machine::Config c = test_support::quiet_config();
        c.pointing_device = true;
        return c;
    }
    // A colour file of the test's own, missing at the start.
    test_support::ScratchDir scratch{"kolva_editor"};
    std::string color_file = scratch.path("colours.kcf");
    machine::Machine machine{config()};
    machine::TestFrontEnd* front_end = nullptr;
    App app{machine};
    zet::ZetDisplay* display = nullptr;
    LoopState loop;
};

}  // namespace kolva::testing
