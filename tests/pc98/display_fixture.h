// A fresh machine and display for every test, and plane-level helpers to look at the screen.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "case_name.h"
#include "machine/host/machine.h"
#include "pc98/display.h"
#include "quiet_machine.h"

namespace pc98_test {

using test_support::quiet_config;

// Colour indices of the whole screen, row by row.
using Screen = std::vector<int>;

class DisplayTest : public ::testing::Test {
  protected:
    void TearDown() override { EXPECT_EQ(machine.bracket_violations(), 0u); }

    // Reads and writes straight to the planes; like any plane access they hide the cursor.
    int pixel(int x, int y) {
        display.cursor_hide();
        return machine::pixel_index(
            [&](int plane, uint16_t offset) { return machine.vram_read(plane, offset); }, x, y);
    }
    void paint(int color) {
        display.cursor_hide();
        for (int plane = 0; plane < 4; ++plane) {
            const uint8_t fill = (color >> plane) & 1 ? 0xff : 0x00;
            for (int i = 0; i < machine::plane_bytes; ++i) {
                machine.vram_write(plane, uint16_t(i), fill);
            }
        }
    }
    void set_pixel(int x, int y, int color) {
        display.cursor_hide();
        const auto at = uint16_t(machine::plane_offset(x, y));
        for (int plane = 0; plane < 4; ++plane) {
            uint8_t b = machine.vram_read(plane, at);
            if ((color >> plane) & 1) {
                b |= machine::pixel_mask(x);
            } else {
                b &= uint8_t(~machine::pixel_mask(x));
            }
            machine.vram_write(plane, at, b);
        }
    }
    Screen screen() {
        Screen s;
        s.reserve(machine::screen_width * machine::screen_height);
        for (int y = 0; y < machine::screen_height; ++y) {
            for (int x = 0; x < machine::screen_width; ++x) s.push_back(pixel(x, y));
        }
        return s;
    }
    // All 32,768 bytes of each plane, the unshown tail included.
    std::array<std::vector<uint8_t>, 4> planes() {
        display.cursor_hide();
        std::array<std::vector<uint8_t>, 4> p;
        for (int plane = 0; plane < 4; ++plane) {
            for (int i = 0; i < machine::plane_bytes; ++i) {
                p[plane].push_back(machine.vram_read(plane, uint16_t(i)));
            }
        }
        return p;
    }
    // Fills a pseudo-random picture so that unchanged pixels are told apart from drawn ones.
    void scramble() {
        display.cursor_hide();
        uint32_t seed = 12345;
        for (int plane = 0; plane < 4; ++plane) {
            for (int i = 0; i < machine::plane_bytes; ++i) {
                seed = seed * 1103515245u + 12345u;
                machine.vram_write(plane, uint16_t(i), uint8_t(seed >> 16));
            }
        }
    }

    machine::Machine machine{quiet_config()};
    pc98::Display display{machine};
};

}  // namespace pc98_test
