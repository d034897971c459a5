// Mode set-up, the GRCG switch and tile cache, bitmaps, XOR drawing and pixel reading.
#include <utility>
#include <vector>

#include "display_fixture.h"
#include "machine/host/state.h"

namespace pc98_test {
namespace {

using PortWrites = std::vector<std::pair<uint16_t, uint8_t>>;

// The port log is switched on after scramble, so it holds graphics_start's own writes and nothing
// from the preparation. The comparison is exact: an extra, missing or reordered write fails, and
// so does one changed bit in the scrambled planes.
TEST_F(DisplayTest, GraphicsStartSetsTheModePortsAndKeepsThePicture) {
    scramble();
    const auto before = planes();
    machine.set_port_log(true);
    display.graphics_start();
    EXPECT_EQ(machine.port_log(),
              (PortWrites{{0x68, 0x02}, {0x68, 0x08}, {0x6a, 0x01}, {0xa4, 0x00}, {0xa6, 0x00}}));
    EXPECT_TRUE(planes() == before);
    EXPECT_EQ(machine.state().crt.graphics_shown, 1);
    EXPECT_EQ(machine.state().crt.display_area, 0xc0) << "640 x 400, colour, bank 0";
}

TEST_F(DisplayTest, GrcgSwitchWritesTheModePortOnlyOnAChange) {
    machine.set_port_log(true);
    display.grcg_off();  // off from the start: nothing to do
    EXPECT_TRUE(machine.port_log().empty());
    // draw_begin already switches the GRCG on, so the grcg_on inside the bracket adds no write. In
    // the same way draw_end switches it off and the grcg_off after it is silent. Four calls leave
    // two entries in the log, 0xc0 and 0x00.
    display.draw_begin();
    display.grcg_on();
    display.draw_end();
    display.grcg_off();
    EXPECT_EQ(machine.port_log(), (PortWrites{{0x7c, 0xc0}, {0x7c, 0x00}}));
}

// Setting a colour costs four tile writes, one for each plane from the lowest bit up: 0xff where
// the bit is set and 0x00 where it is clear. Colour 5 is 0101, so it gives ff, 00, ff, 00, and
// colour 10 gives 00, ff, 00, ff.
TEST_F(DisplayTest, TileColourIsCachedUntilTheGrcgIsSwitchedOnAgain) {
    machine.set_port_log(true);
    display.draw_begin();
    display.set_tile_color(5);
    display.set_tile_color(5);
    display.hline(0, 0, 8, 5);  // same colour: no tile writes either
    display.set_tile_color(10);
    display.draw_end();
    display.draw_begin();
    // The same colour as before draw_end, yet it must be written again: switching the GRCG on
    // drops the cached colour, so the log shows the four writes for 10 a second time.
    display.set_tile_color(10);
    display.draw_end();
    EXPECT_EQ(machine.port_log(), (PortWrites{{0x7c, 0xc0},
                                              {0x7e, 0xff},
                                              {0x7e, 0x00},
                                              {0x7e, 0xff},
                                              {0x7e, 0x00},
                                              {0x7e, 0x00},
                                              {0x7e, 0xff},
                                              {0x7e, 0x00},
                                              {0x7e, 0xff},
                                              {0x7c, 0x00},
                                              {0x7c, 0xc0},
                                              {0x7e, 0x00},
                                              {0x7e, 0xff},
                                              {0x7e, 0x00},
                                              {0x7e, 0xff},
                                              {0x7c, 0x00}}));
    // Proves that the hline which skipped its tile writes still drew in the cached colour.
    EXPECT_EQ(pixel(0, 0), 5);
}

// The pointing device is part of the configuration handed to the constructor, so this test builds
// its own machine and display and does not use the fixture's.
TEST_F(DisplayTest, DrawingBracketHidesTheCursorWhileTheGrcgIsOn) {
    machine::Config config = quiet_config();
    config.pointing_device = true;
    machine::Machine m(config);
    pc98::Display d(m);
    d.cursor_show();
    d.draw_begin();
    EXPECT_FALSE(m.cursor_shown());
    EXPECT_TRUE(d.graphics.grcg_on);
    d.fill_box(0, 0, 16, 16, 3);
    d.draw_end();
    EXPECT_TRUE(m.cursor_shown());
    EXPECT_FALSE(d.graphics.grcg_on);
    EXPECT_EQ(m.bracket_violations(), 0u);
}

// Each row of bits takes whole bytes, so a width of 10 needs two bytes a row and four in all. The
// strings in want may be short: pixels past their end count as not drawn.
struct BitmapCase {
    const char* name;
    int16_t x, width;
    std::vector<uint8_t> bits;      // two rows
    std::vector<const char*> want;  // pixels from x = 0 of rows 40 and 41, '#' drawn
};

class PutBitmapTest : public DisplayTest, public ::testing::WithParamInterface<BitmapCase> {};

TEST_P(PutBitmapTest, DrawsOneBitsAndLeavesZeroBitsTransparent) {
    const BitmapCase& c = GetParam();
    // The background is a colour other than 0, so a zero bit that cleared its pixel would show up
    // as 0 where 6 is expected.
    paint(6);
    display.graphics.bitmap_color = 11;
    display.draw_begin();
    display.put_bitmap(c.x, 40, c.width, 2, c.bits.data());
    display.draw_end();
    for (int row = 0; row < 2; ++row) {
        const std::string want = c.want[row];
        for (int x = 0; x < 32; ++x) {
            const bool inked = x < int(want.size()) && want[x] == '#';
            EXPECT_EQ(pixel(x, 40 + row), inked ? 11 : 6) << "x " << x << " row " << row;
        }
    }
    EXPECT_EQ(pixel(0, 39), 6);
    EXPECT_EQ(pixel(0, 42), 6);
}

// 0xc3 is 11000011, so at x = 5 it inks pixels 5, 6, 11 and 12 and crosses the byte boundary at 8.
// At x = -4 the first four bits of each row fall off the screen, which leaves pixels 0 to 3 for
// both 0xff and 0x0f.
INSTANTIATE_TEST_SUITE_P(
    Bitmaps, PutBitmapTest,
    ::testing::Values(
        BitmapCase{
            "byte_aligned_at_8", 8, 8, {0xc3, 0x81}, {"........##....##", "........#......#"}},
        BitmapCase{"shifted_at_5_spills_into_a_second_byte",
                   5,
                   8,
                   {0xc3, 0x81},
                   {".....##....##", ".....#......#"}},
        BitmapCase{"two_bytes_wide_shifted_at_3",
                   3,
                   10,
                   {0xff, 0xc0, 0x80, 0x40},
                   {"...##########", "...#........#"}},
        BitmapCase{"cut_at_the_left_edge", -4, 8, {0xff, 0x0f}, {"####", "####"}}),
    CaseName());

// A shifted row passes through the 82-byte line buffer; a row wider than it must not overrun.
TEST_F(DisplayTest, BitmapWiderThanTheLineBufferFillsItsRowToTheScreenEdge) {
    const std::vector<uint8_t> bits(125, 0xff);  // 1000 pixels, one row
    display.graphics.bitmap_color = 9;
    display.draw_begin();
    display.put_bitmap(3, 7, 1000, 1, bits.data());
    display.draw_end();
    for (int x = 0; x < 640; ++x) ASSERT_EQ(pixel(x, 7), x < 3 ? 0 : 9) << x;
    // Row 8 follows row 7 in memory, so pixels written past the right edge would turn up here.
    for (int x = 0; x < 640; ++x) ASSERT_EQ(pixel(x, 8), 0) << x;
}

TEST_F(DisplayTest, XorDrawingTwiceRestoresTheScreen) {
    scramble();
    const auto before = planes();
    display.set_pattern(pc98::stripe_pattern.data() + 5);
    display.xor_box(3, 7, 100, 50);
    // Without this check, an xor_box that drew nothing would pass the test.
    EXPECT_FALSE(planes() == before);
    display.xor_box(3, 7, 100, 50);
    display.cursor_hide();  // xor_box shows the cursor again when it is done
    display.xor_hline(7, 200, 300);
    display.xor_hline(7, 200, 300);
    EXPECT_TRUE(planes() == before);
}

TEST_F(DisplayTest, XorTurnsEachColourIntoItsComplement) {
    for (int x = 0; x < 16; ++x) set_pixel(x, 5, x);
    display.set_pattern(pc98::checker_pattern.data());
    // XOR flips all four planes, so colour c becomes 15 - c. With the even pixels selected, pixel
    // 2 turns from 2 into 13 while pixel 3 keeps its 3.
    display.xor_hline(0, 5, 16);  // row 5: 0xaa, the even pixels
    // Zero and negative lengths must draw nothing; the last loop checks the column for it.
    display.xor_vline(20, 0, 0);
    display.xor_vline(20, 0, -3);
    for (int x = 0; x < 16; ++x) EXPECT_EQ(pixel(x, 5), x % 2 == 0 ? 15 - x : x) << x;
    for (int y = 0; y < 4; ++y) EXPECT_EQ(pixel(20, y), 0);
}

// A corner belongs to a horizontal and a vertical edge. If both edges flipped it, it would return
// to 0, so the expected 15 shows that each corner is flipped once.
TEST_F(DisplayTest, XorBoxOutlinesWithoutDoublingTheCorners) {
    display.xor_box(10, 10, 5, 4);
    const char* want[] = {"#####", "#...#", "#...#", "#####"};
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 5; ++col) {
            EXPECT_EQ(pixel(10 + col, 10 + row), want[row][col] == '#' ? 15 : 0);
        }
    }
}

// 10 is binary 1010 and 5 is 0101, so between them each plane is read once set and once clear. The
// unset neighbours, one to the left and one below, catch a wrong bit or row.
TEST_F(DisplayTest, GetPixelAddsTheBitValuesOfThePlanes) {
    set_pixel(100, 100, 10);
    set_pixel(101, 100, 5);
    EXPECT_EQ(display.get_pixel(100, 100), 10);
    EXPECT_EQ(display.get_pixel(101, 100), 5);
    EXPECT_EQ(display.get_pixel(99, 100), 0);
    EXPECT_EQ(display.get_pixel(100, 101), 0);
}

}  // namespace
}  // namespace pc98_test
