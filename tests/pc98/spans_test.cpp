// Spans, vertical lines, general lines and boxes, checked pixel by pixel against the planes.
#include <algorithm>
#include <array>
#include <set>
#include <utility>

#include "display_fixture.h"
#include "pc98/graphics.h"

namespace pc98_test {
namespace {

using Points = std::set<std::pair<int, int>>;

// Every pixel not in `drawn` keeps its colour in `before`; every pixel in it has `color`.
void expect_only(const Screen& before, const Screen& after, const Points& drawn, int color) {
    // Mismatches are all counted, but the && only lets the first five print, so a shape drawn far
    // off does not flood the log. Points of `drawn` outside the screen are never looked up and so
    // have no effect.
    int wrong = 0;
    for (int y = 0; y < machine::screen_height; ++y) {
        for (int x = 0; x < machine::screen_width; ++x) {
            const int i = y * machine::screen_width + x;
            const int want = drawn.count({x, y}) ? color : before[i];
            if (after[i] != want && ++wrong <= 5) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << after[i] << ", want "
                              << want;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

struct SpanCase {
    const char* name;
    int16_t x, y, length;
    const uint8_t* pattern;
    std::vector<int> drawn_x;  // the pixels of row y that take the colour
};

// The end is left out, as with a span of x and length: run(1, 16, 2) gives 1, 3, 5 up to 15.
std::vector<int> run(int from, int to, int step = 1) {
    std::vector<int> v;
    for (int x = from; x < to; x += step) v.push_back(x);
    return v;
}

const uint8_t* checker = pc98::checker_pattern.data();
// A pattern is eight bytes starting at any address, so this window makes row y use stripe byte 3 +
// (y & 7).
const uint8_t* stripe3 = pc98::stripe_pattern.data() + 3;
// Eight equal rows that are still not solid: 0x5a sets pixels 1, 3, 4 and 6 of each byte column.
const std::array<uint8_t, 8> every_row_5a{0x5a, 0x5a, 0x5a, 0x5a, 0x5a, 0x5a, 0x5a, 0x5a};

class HlineTest : public DisplayTest, public ::testing::WithParamInterface<SpanCase> {};

TEST_P(HlineTest, ColoursExactlyThePatternedPixelsOfTheSpan) {
    const SpanCase& c = GetParam();
    // On a blank screen a stray write of zeros would go unnoticed, so the span is drawn over
    // scrambled planes and compared with what was there before.
    scramble();
    const Screen before = screen();
    const auto planes_before = planes();
    display.draw_begin();
    display.set_pattern(c.pattern);
    display.hline(c.x, c.y, c.length, 9);
    display.draw_end();
    Points drawn;
    for (int x : c.drawn_x) drawn.insert({x, c.y});
    expect_only(before, screen(), drawn, 9);
    const auto planes_after = planes();
    // The screen comparison cannot see plane memory past the last shown row. Row 400 would start
    // at byte 400 * 80 = 32000, just behind the screen, so a span that missed the clip at the
    // bottom would show up here.
    for (int plane = 0; plane < 4; ++plane) {
        EXPECT_TRUE(std::equal(planes_before[plane].begin() + machine::screen_bytes,
                               planes_before[plane].end(),
                               planes_after[plane].begin() + machine::screen_bytes))
            << "the unshown tail of plane " << plane << " changed";
    }
}

// The drawn pixels are written out by hand, so the test does not repeat the clipping it checks.
// For the stripe, 0xf0 sets the left four pixels of a byte column, 0 to 3 and 8 to 11, and a span
// over 2 to 15 keeps 2, 3 and 8 to 11. At the left edge, x = -5 with length 10 covers -5 to 4: the
// length must shrink with the start, or pixels 5 to 9 would be coloured too.
INSTANTIATE_TEST_SUITE_P(
    Spans, HlineTest,
    ::testing::Values(SpanCase{"inside_one_byte_from_3", 3, 10, 2, nullptr, {3, 4}},
                      SpanCase{"one_whole_byte_from_8", 8, 10, 8, nullptr, run(8, 16)},
                      SpanCase{"single_pixel_at_byte_end", 7, 11, 1, nullptr, {7}},
                      SpanCase{"three_byte_columns", 5, 30, 20, nullptr, run(5, 25)},
                      SpanCase{"ends_on_a_byte_boundary", 4, 31, 12, nullptr, run(4, 16)},
                      SpanCase{"whole_bottom_row", 0, 399, 640, nullptr, run(0, 640)},
                      SpanCase{"checker_row_0_odd_pixels", 0, 0, 16, checker, run(1, 16, 2)},
                      SpanCase{"checker_row_1_even_pixels", 0, 1, 16, checker, run(0, 16, 2)},
                      // Row 13 uses byte 5 of the window starting at phase 3: stripe byte 8, 0xf0.
                      SpanCase{"stripe_window_phase_3", 2, 13, 14, stripe3, {2, 3, 8, 9, 10, 11}},
                      SpanCase{"zero_length", 10, 5, 0, nullptr, {}},
                      SpanCase{"cut_at_the_right_edge", 630, 5, 20, nullptr, run(630, 640)},
                      SpanCase{"cut_at_the_left_edge", -5, 6, 10, nullptr, run(0, 5)},
                      SpanCase{"row_below_the_screen", 0, 400, 50, nullptr, {}},
                      SpanCase{"row_above_the_screen", 0, -1, 50, nullptr, {}}),
    CaseName());

struct BoxCase {
    const char* name;
    int16_t x, y, w, h;
    const uint8_t* pattern;
};

class FillBoxTest : public DisplayTest, public ::testing::WithParamInterface<BoxCase> {};

// A pixel of the box takes the colour where its row's pattern byte has its bit set.
TEST_P(FillBoxTest, ColoursThePatternedPixelsOfTheBoxOnTheScreen) {
    const BoxCase& c = GetParam();
    scramble();
    const Screen before = screen();
    display.draw_begin();
    display.set_pattern(c.pattern);
    display.fill_box(c.x, c.y, c.w, c.h, 10);
    display.draw_end();
    // A null pattern puts the solid one in force, so the expected pixels are worked out from the
    // same bytes.
    const uint8_t* pattern = c.pattern ? c.pattern : pc98::solid_pattern.data();
    Points drawn;
    // The expected box is the part shared with the 640 by 400 screen. The sums are done in int,
    // and x = -5 with w = 29 leaves columns 0 to 23.
    for (int y = std::max<int>(c.y, 0); y < std::min(c.y + c.h, 400); ++y) {
        for (int x = std::max<int>(c.x, 0); x < std::min(c.x + c.w, 640); ++x) {
            // The pattern is fixed to the screen and not to the corner of the box, so neighbouring
            // shapes join without a seam. Pixel (356, 43) with the checker takes byte 43 & 7 = 3,
            // which is 0xaa, and mask 0x80 >> 4 = 0x08; that bit is set, so the pixel is drawn.
            if (pattern[y & 7] & (0x80 >> (x & 7))) drawn.insert({x, y});
        }
    }
    expect_only(before, screen(), drawn, 10);
}

// The boxes differ in how their edges meet the byte columns. narrow_column covers 13 to 15 inside
// one byte, two_bytes_unaligned covers 6 to 9 across two, and the stripe box runs from -8 to 691
// and is cut down to full rows.
INSTANTIATE_TEST_SUITE_P(
    Boxes, FillBoxTest,
    ::testing::Values(BoxCase{"whole_screen", 0, 0, 640, 400, nullptr},
                      BoxCase{"full_rows_checker", 0, 3, 640, 10, checker},
                      BoxCase{"wider_than_the_screen_stripe", -8, 390, 700, 20, stripe3},
                      BoxCase{"panel_checker", 356, 40, 196, 295, checker},
                      BoxCase{"narrow_column", 13, 7, 3, 12, nullptr},
                      // One pattern byte on every row: one call for the box.
                      BoxCase{"panel_solid", 356, 40, 196, 295, nullptr},
                      BoxCase{"one_pixel", 317, 200, 1, 1, nullptr},
                      BoxCase{"two_bytes_unaligned", 6, 9, 4, 3, nullptr},
                      BoxCase{"to_the_right_edge", 600, 0, 100, 400, nullptr},
                      BoxCase{"cut_at_the_left_and_bottom", -5, 390, 29, 30, nullptr},
                      BoxCase{"every_row_5a", 3, 1, 634, 398, every_row_5a.data()}),
    CaseName());

TEST_F(DisplayTest, PatternStaysInForceUntilSetAgain) {
    display.draw_begin();
    display.set_pattern(checker);
    display.hline(0, 0, 8, 3);
    display.hline(0, 2, 8, 3);
    // Null does not mean "leave the pattern alone"; it goes back to solid, which pixels 0 and 1 of
    // row 4 prove together.
    display.set_pattern(nullptr);
    display.hline(0, 4, 8, 3);
    display.draw_end();
    EXPECT_EQ(pixel(0, 0), 0);
    EXPECT_EQ(pixel(1, 0), 3);
    EXPECT_EQ(pixel(0, 2), 0);  // row 2 uses checker byte 2, 0x55
    EXPECT_EQ(pixel(0, 4), 3);
    EXPECT_EQ(pixel(1, 4), 3);
}

TEST_F(DisplayTest, VlineUsesThePatternByteOfEachScreenRow) {
    display.draw_begin();
    display.set_pattern(checker);
    display.vline(5, 3, 6, 12);  // mask 0x04 is set in 0x55 (even rows), clear in 0xaa
    // A length of zero draws nothing, not even the starting pixel.
    display.vline(9, 3, 0, 12);
    display.set_pattern(nullptr);
    display.vline(639, 395, 10, 6);  // runs off the bottom
    display.draw_end();
    // Length 6 from row 3 covers rows 3 to 8, of which the checker lets through the even ones: 4,
    // 6 and 8.
    for (int y = 0; y < 12; ++y) {
        EXPECT_EQ(pixel(5, y), (y >= 3 && y < 9 && y % 2 == 0) ? 12 : 0) << "row " << y;
        EXPECT_EQ(pixel(9, y), 0);
    }
    for (int y = 390; y < 400; ++y) EXPECT_EQ(pixel(639, y), y >= 395 ? 6 : 0) << "row " << y;
    // The last line asks for rows 395 to 404. Rows 400 to 404 would land behind the shown part of
    // the planes, which is still zero, so a single set byte there gives away a missing clip.
    for (const auto& plane : planes()) {
        EXPECT_TRUE(std::all_of(plane.begin() + machine::screen_bytes, plane.end(),
                                [](uint8_t b) { return b == 0; }));
    }
}

struct LineCase {
    const char* name;
    int16_t x0, y0, x1, y1;
    // A set has no order, so a case fixes which pixels are coloured and not the direction in which
    // they are plotted.
    Points points;
};

class LineTest : public DisplayTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineTest, PlotsTheBresenhamPointsWithBothEnds) {
    const LineCase& c = GetParam();
    const Screen before = screen();
    display.draw_begin();
    display.set_pattern(checker);  // lines draw without a pattern
    display.line(c.x0, c.y0, c.x1, c.y1, 5);
    display.draw_end();
    expect_only(before, screen(), c.points, 5);
}

// Each step along the longer axis picks the nearest pixel on the other: the shallow line passes y
// = 0.33 at x = 1 and 0.67 at x = 2, hence rows 0 and 1. The line that leaves the screen keeps the
// slope of its full length, 3 rows in 5 columns. Moving its end to the edge first could change the
// pixels that remain.
INSTANTIATE_TEST_SUITE_P(
    Lines, LineTest,
    ::testing::Values(
        LineCase{"shallow", 0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        LineCase{"shallow_backwards", 3, 1, 0, 0, {{3, 1}, {2, 1}, {1, 0}, {0, 0}}},
        LineCase{
            "diagonal_steps_both", 10, 10, 14, 6, {{10, 10}, {11, 9}, {12, 8}, {13, 7}, {14, 6}}},
        LineCase{"steep", 0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        LineCase{"single_point", 7, 7, 7, 7, {{7, 7}}},
        LineCase{"vertical", 20, 5, 20, 8, {{20, 5}, {20, 6}, {20, 7}, {20, 8}}},
        LineCase{"leaves_the_screen", 637, 398, 642, 401, {{637, 398}, {638, 399}, {639, 399}}}),
    CaseName());

TEST_F(DisplayTest, PanelBoxFillsInsideAndBevelsTheEdges) {
    display.draw_begin();
    // The colours are passed as face, light, dark. The corners shared by two edges matter: the top
    // right one is light and the bottom left one dark, so the top and bottom edges run the full
    // width.
    display.panel_box(10, 20, 6, 5, 7, 15, 8);
    display.draw_end();
    // Top edge and left edge light, right edge and bottom edge dark, the face inside.
    const char* want[] = {"FFFFFF", "F77778", "F77778", "F77778", "888888"};
    for (int row = 0; row < 5; ++row) {
        for (int col = 0; col < 6; ++col) {
            const int expected = want[row][col] == 'F' ? 15 : want[row][col] - '0';
            EXPECT_EQ(pixel(10 + col, 20 + row), expected) << "(" << col << ", " << row << ")";
        }
    }
    // These pixels lie one step outside the left, right and bottom edges, since the box covers
    // columns 10 to 15 and rows 20 to 24.
    EXPECT_EQ(pixel(9, 20), 0);
    EXPECT_EQ(pixel(16, 24), 0);
    EXPECT_EQ(pixel(10, 25), 0);
}

TEST_F(DisplayTest, BarPanelCentresItsBarByTruncatingHalves) {
    display.draw_begin();
    display.bar_panel(100, 50, 11, 7, 1, 2, 3, 5, 14);  // bar from 100 + 5 - 2, row 50 + 3
    display.bar_panel(200, 50, 11, 7, 1, 2, 3, 0, 14);
    display.draw_end();
    // Columns 0 and 10 are bevel and are skipped. The bar starts at 11 / 2 - 5 / 2 = 5 - 2 = 3 and
    // fills columns 3 to 7; a bar of length 0 leaves the face colour.
    for (int col = 1; col < 10; ++col) {
        EXPECT_EQ(pixel(100 + col, 53), col >= 3 && col < 8 ? 14 : 1) << "column " << col;
        EXPECT_EQ(pixel(200 + col, 53), 1) << "column " << col;
    }
}

TEST_F(DisplayTest, FillBoxWithNoRowsLoadsNoTile) {
    display.draw_begin();
    // Logging starts after draw_begin and is read before draw_end, so only the port writes of
    // fill_box are counted. The four writes are one tile byte for each plane.
    machine.set_port_log(true);
    display.fill_box(0, 0, 10, 0, 4);
    EXPECT_TRUE(machine.port_log().empty());
    display.fill_box(0, 0, 0, 3, 4);  // rows without pixels still load the colour
    EXPECT_EQ(machine.port_log().size(), 4u);
    display.draw_end();
}

TEST_F(DisplayTest, ShapesOffTheScreenLeaveAllPlaneMemoryAlone) {
    scramble();
    const auto before = planes();
    display.graphics.bitmap_color = 3;
    const uint8_t bits[4] = {0xff, 0xff, 0xff, 0xff};
    display.draw_begin();
    display.hline(-700, 10, 650, 1);
    display.hline(100, 420, 50, 1);
    // 32000 + 32000 does not fit in 16 bits and would wrap to -1536, so the right end has to be
    // worked out in a wider type.
    display.hline(32000, 10, 32000, 1);
    display.vline(-1, 0, 400, 1);
    display.vline(640, 0, 400, 1);
    display.vline(5, -300, 250, 1);
    display.fill_box(0, 400, 640, 100, 1);
    // The box ends exactly at column 0 and row 0, both left out, which catches a clip that is off
    // by one.
    display.fill_box(-100, -100, 100, 100, 1);
    display.line(-10, -10, -100, 500, 1);
    display.put_bitmap(-16, 10, 16, 2, bits);
    display.put_bitmap(640, 10, 16, 2, bits);
    display.put_bitmap(10, 400, 16, 2, bits);
    display.panel_box(700, 700, 30, 30, 1, 2, 3);
    display.draw_end();
    // The xor shapes are called outside the draw_begin and draw_end pair, unlike the colour shapes
    // above.
    display.xor_hline(-50, 10, 40);
    display.xor_vline(10, 400, 40);
    display.xor_box(-30, 405, 20, 20);
    EXPECT_TRUE(planes() == before);
    // Reading off the screen gives 0 even though the planes are scrambled.
    EXPECT_EQ(display.get_pixel(-1, 0), 0);
    EXPECT_EQ(display.get_pixel(0, 400), 0);
}

}  // namespace
}  // namespace pc98_test
