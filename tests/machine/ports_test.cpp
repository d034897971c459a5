/*
 * Drives a Machine through its port and BIOS calls and checks the recorded state, the rendered
 * pixels and the access counters. Palette writes go through an index port and three level ports;
 * rendering then joins one bit from each of four planes into an index and looks up that entry. Two
 * renderers are compared with each other and with a colour worked out in the test. Each test
 * builds its own Machine, so no state passes between them.
 */
#include <gtest/gtest.h>

#include <random>

#include "machine/chips/render.h"
#include "machine/host/machine.h"
#include "machine/host/state.h"
#include "quiet_machine.h"

namespace machine {
namespace {

using test_support::quiet_config;

// An entry lists green, red, blue, while the index bits count blue 1, red 2, green 4. Entry 14 is
// 8 + 4 + 2, so green and red are at 15 and blue at 0.
TEST(Palette, NewMachineShowsTheDigitalColours) {
    Machine m(quiet_config());
    const auto& e = m.state().palette.entries;
    EXPECT_EQ(e[0], (PaletteEntry{0, 0, 0}));
    EXPECT_EQ(e[1], (PaletteEntry{0, 0, 7}));  // blue
    EXPECT_EQ(e[2], (PaletteEntry{0, 7, 0}));  // red
    EXPECT_EQ(e[4], (PaletteEntry{7, 0, 0}));  // green
    EXPECT_EQ(e[7], (PaletteEntry{7, 7, 7}));
    EXPECT_EQ(e[8], (PaletteEntry{0, 0, 0}));
    EXPECT_EQ(e[9], (PaletteEntry{0, 0, 15}));
    EXPECT_EQ(e[14], (PaletteEntry{15, 15, 0}));
    EXPECT_EQ(e[15], (PaletteEntry{15, 15, 15}));
}

TEST(Palette, IndexThenGreenRedBlue) {
    Machine m(quiet_config());
    m.outp(0xa8, 5);
    m.outp(0xaa, 3);
    m.outp(0xac, 12);
    m.outp(0xae, 9);
    // The selected entry stays in force for the level writes that follow; 0x1f selects entry 15.
    m.outp(0xa8, 0x1f);  // the entry number is taken modulo 16
    m.outp(0xaa, 0xf4);  // levels keep their low four bits
    EXPECT_EQ(m.state().palette.entries[5], (PaletteEntry{3, 12, 9}));
    EXPECT_EQ(m.state().palette.entries[15].green, 4);
    // Only green was written for entry 15, so red keeps the level of a new machine.
    EXPECT_EQ(m.state().palette.entries[15].red, 15);

    std::vector<uint32_t> frame(screen_width * screen_height);
    m.state().planes.set_byte(0, 0, 0x80);  // pixel (0,0) has index 5 = planes 0 and 2
    m.state().planes.set_byte(2, 0, 0x80);
    m.render_rgba(frame.data());
    // Multiplying by 17 spreads the levels 0..15 over 0..255: red 12 gives 204, green 3 gives 51
    // and blue 9 gives 153, so the pixel is 0xffcc3399.
    EXPECT_EQ(frame[0], 0xff000000u | (12 * 17) << 16 | (3 * 17) << 8 | 9 * 17);
    EXPECT_EQ(frame[1], 0xff000000u);
    EXPECT_EQ(m.unknown_port_accesses(), 0u);
}

// Entry i gets green level i and nothing else, so the green byte of a pixel tells its index. At x
// = 13 the index is 5: planes 0 and 2 get the pixel's bit, and green must be 5 * 17 = 85. Eight
// pixels share a plane byte, hence each bit is ORed into what is there.
TEST(Render, EveryIndexComesFromItsFourPlaneBits) {
    Machine m(quiet_config());
    for (int i = 0; i < 16; ++i) {
        m.outp(0xa8, uint8_t(i));
        m.outp(0xaa, uint8_t(i));
        m.outp(0xac, 0);
        m.outp(0xae, 0);
    }
    // Row 3, pixels 8..23 take the indices 0..15.
    for (int x = 8; x < 24; ++x)
        for (int p = 0; p < 4; ++p)
            if ((x - 8) & (1 << p))
                m.state().planes.set_byte(
                    p, plane_offset(x, 3),
                    m.state().planes.byte(p, plane_offset(x, 3)) | pixel_mask(x));
    std::vector<uint32_t> frame(screen_width * screen_height);
    m.render_rgba(frame.data());
    for (int x = 8; x < 24; ++x)
        EXPECT_EQ(frame[3 * screen_width + x], 0xff000000u | uint32_t((x - 8) * 17) << 8) << x;
}

TEST(Render, ShuffledAndPortablePathsAgree) {
    Machine m(quiet_config());
    // The fixed seed gives the same planes and palette on every run, so a mismatch can be
    // reproduced.
    std::mt19937 random(7);
    for (int p = 0; p < 4; ++p)
        for (uint32_t i = 0; i < plane_bytes; ++i)
            m.state().planes.set_byte(p, i, uint8_t(random()));
    for (PaletteEntry& e : m.state().palette.entries)
        e = {uint8_t(random() & 15), uint8_t(random() & 15), uint8_t(random() & 15)};
    std::vector<uint32_t> portable(screen_width * screen_height);
    std::vector<uint32_t> shuffled(portable.size());
    render_portable(m.state(), portable.data());
    // A false return means this path cannot run here; the skip also leaves out the spot checks
    // below.
    if (!render_shuffled(m.state(), shuffled.data())) GTEST_SKIP() << "no byte shuffles here";
    EXPECT_EQ(portable, shuffled);
    // Spot checks against the planes, so that both cannot be wrong alike.
    for (int y : {0, 199, 399})
        for (int x : {0, 7, 8, 333, 639}) {
            const int index = pixel_index(
                [&](int plane, uint16_t offset) { return m.state().planes.byte(plane, offset); }, x,
                y);
            const PaletteEntry& e = m.state().palette.entries[index];
            uint32_t expected = 0xff000000u | uint32_t(e.red * 17) << 16 |
                                uint32_t(e.green * 17) << 8 | uint32_t(e.blue * 17);
            EXPECT_EQ(portable[y * screen_width + x], expected) << x << "," << y;
        }
}

TEST(Ports, CrtAndBiosAreRecordedWithoutClearingThePlanes) {
    Machine m(quiet_config());
    m.state().planes.set_byte(0, 0, 0x55);
    // The value holds a number above its lowest bit and the new setting in that bit: 0x08 sets
    // mode1[4] to 0, and 0x01 on the next port sets mode2[0] to 1.
    m.outp(0x68, 0x08);
    m.outp(0x6a, 0x01);
    m.outp(0xa4, 0);
    m.outp(0xa6, 1);
    Regs on{0x4000};
    m.int18(on);
    // The display area is taken from the high byte of the third register, 0xc000 >> 8 = 0xc0.
    Regs area{0x4200, 0, 0xc000};
    m.int18(area);
    const Crt& crt = m.state().crt;
    EXPECT_EQ(crt.mode1[4], 0);
    EXPECT_EQ(crt.mode2[0], 1);
    EXPECT_EQ(crt.drawing_page, 1);
    EXPECT_EQ(crt.graphics_shown, 1);
    EXPECT_EQ(crt.display_area, 0xc0);
    EXPECT_EQ(m.state().planes.byte(0, 0), 0x55);
    EXPECT_EQ(m.unknown_port_accesses(), 0u);
}

TEST(Ports, UnknownPortsAndWriteOnlyReadsAreCounted) {
    Machine m(quiet_config());
    m.outp(0x1234, 1);
    EXPECT_EQ(m.inp(0x7c), 0xff);
    EXPECT_EQ(m.inp(0x02), 0x04);  // IRQ 2 masked on a new machine
    // The write to 0x1234 and the read of 0x7c count; the read of 0x02 is answered and does not.
    EXPECT_EQ(m.unknown_port_accesses(), 2u);
}

TEST(Ports, LogRecordsWritesFromWhenItIsSwitchedOn) {
    Machine m(quiet_config());
    m.outp(0xa8, 1);
    m.set_port_log(true);
    m.outp(0xa8, 2);
    m.outp(0x9999, 3);
    using Log = std::vector<std::pair<uint16_t, uint8_t>>;
    // Writes to unknown ports are logged too, in the order they were made.
    EXPECT_EQ(m.port_log(), (Log{{0xa8, 2}, {0x9999, 3}}));
}

}  // namespace
}  // namespace machine
