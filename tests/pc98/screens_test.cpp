// Every primitive on both screens: the same pixels at the same places, the colours mapped.
//
// The 16-colour screen holds a picture of colour numbers 0..15, the 256-colour screen the same
// numbers with bit 7 set; drawing colours are the 16-colour ones with bit 6 set instead. A
// primitive then leaves on the 256-colour screen exactly the 16-colour screen's numbers, with
// bit 6 where it drew and bit 7 elsewhere: an XOR flips the four low bits alike on both, and
// keeps bit 7. Which pixels a primitive drew is told by drawing it again on the 16-colour
// screen in the other colours of each XOR pair: a drawn pixel differs between the two.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "case_name.h"
#include "machine/host/machine.h"
#include "pc98/display.h"
#include "pc98/graphics.h"
#include "quiet_machine.h"
#include "screens.h"

namespace pc98_test {
namespace {

using machine::ScreenMode;
using test_support::colour_numbers;
using Numbers = std::vector<int>;

// The colours a case draws with: the drawing colour and the interface colours.
struct Ink {
    // Screen::run copies this into graphics.bitmap_color, where most draw cases pick it up as
    // their colour argument.
    int16_t color;
    pc98::UiColors ui;
};
constexpr Ink ink16{9, {7, 8, 0, 15}};
// Partners add up to 15, as 9 and 6 do, so the two inks differ in every slot and any pixel drawn
// from them differs between the two runs.
constexpr Ink ink16_partners{6, {8, 7, 15, 0}};  // each the XOR partner of the one above
constexpr int drawn_bit = 0x40, kept_bit = 0x80;
// The third interface colour is 0, so its mapped form is drawn_bit alone.
constexpr Ink ink256{9 | drawn_bit, {7 | drawn_bit, 8 | drawn_bit, drawn_bit, 15 | drawn_bit}};

struct PrimitiveCase {
    const char* name;
    std::function<void(pc98::Display&)> draw;  // inside draw_begin ... draw_end unless `xor`
    // When set, run draws outside the bracket, and the test expects the result not to depend on
    // the ink and to vanish when drawn again.
    bool xor_drawing = false;
};

// GoogleTest finds this function by argument lookup and uses it to print the parameter; otherwise
// a failure would show the raw bytes of the struct.
void PrintTo(const PrimitiveCase& c, std::ostream* os) {
    *os << c.name;
}

// The seed is fixed, so each call returns the same picture and the screens compared start from
// equal numbers. The unsigned arithmetic wraps around by definition.
Numbers picture16() {
    Numbers n(machine::packed_bytes);
    uint32_t seed = 2024;
    for (int& v : n) {
        seed = seed * 1103515245u + 12345u;
        // Takes bits 16 to 19, because the low bits of such a generator repeat quickly: the lowest
        // one merely alternates.
        v = int(seed >> 16) & 15;
    }
    return n;
}

// A machine showing `screen`, its display started and the picture on it.
struct Screen {
    Screen(ScreenMode screen, const Numbers& picture) {
        // The screen mode is chosen before graphics_start, and the picture goes in last, so that
        // nothing the start-up does to the screen can alter the numbers compared later.
        test_support::show_screen(machine, screen);
        display.graphics_start();
        display.init_fonts(0);
        display.cursor_hide();
        test_support::put_colour_numbers(machine, picture);
    }
    // Draws one case in the given ink and returns the whole screen as colour numbers. The picture
    // is not put back, so a second run draws on top of the first, which the XOR check at the end
    // of the test relies on.
    Numbers run(const PrimitiveCase& c, const Ink& ink) {
        display.colors = ink.ui;
        display.graphics.bitmap_color = ink.color;
        if (c.xor_drawing) {
            // XOR cases have no bracket to hide the cursor for them, so it is hidden by hand.
            display.cursor_hide();
            c.draw(display);
        } else {
            display.draw_begin();
            c.draw(display);
            display.draw_end();
        }
        // xor_box shows the cursor when it is done, so it is hidden again before the pixels are
        // read.
        display.cursor_hide();
        return colour_numbers(machine);
    }
    // Must stay above display, whose initializer takes a reference to it.
    machine::Machine machine{test_support::quiet_config()};
    pc98::Display display{machine};
};

class PrimitiveTest : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(PrimitiveTest, DrawsTheSamePixelsOnBothScreensInTheMappedColours) {
    const PrimitiveCase& c = GetParam();
    const Numbers picture = picture16();
    Numbers picture256 = picture;
    for (int& v : picture256) v |= kept_bit;

    Screen planes(ScreenMode::colours16, picture);
    const Numbers drawn16 = planes.run(c, ink16);
    Screen partners(ScreenMode::colours16, picture);
    const Numbers partners16 = partners.run(c, ink16_partners);
    Screen packed(ScreenMode::colours256, picture256);
    // Stops here if the display did not take up the 256-colour screen, since the comparison below
    // would then mean nothing.
    ASSERT_EQ(packed.display.screen(), ScreenMode::colours256);
    const Numbers drawn256 = packed.run(c, ink256);

    int wrong = 0, painted = 0, changed = 0;
    for (std::size_t i = 0; i < drawn16.size(); ++i) {
        // Comparing with the partner run finds drawn pixels even where the ink equals the picture:
        // a 9 drawn over a 9 reads 9 here and 6 there.
        const bool drawn = drawn16[i] != partners16[i];
        painted += drawn;
        changed += drawn16[i] != picture[i];
        // A pixel drawn in 9 must read 0x49 on the 256-colour screen and an untouched 5 must read
        // 0x85. An XOR turns 5 into 10 in both 16-colour runs, so it does not count as drawn and
        // must read 0x8a, with bit 7 kept.
        const int want = drawn16[i] | (drawn ? drawn_bit : kept_bit);
        // Each wrong pixel is counted, but only the first five are reported, so a badly broken
        // primitive does not flood the output.
        if (drawn256[i] != want && ++wrong <= 5)
            ADD_FAILURE() << "pixel (" << i % 640 << ", " << i / 640 << ") is " << drawn256[i]
                          << ", want " << want;
    }
    EXPECT_EQ(wrong, 0);
    // XOR ignores the ink and leaves painted at 0, so those cases are judged by the pixels that
    // differ from the picture.
    EXPECT_GT(c.xor_drawing ? changed : painted, 0) << "the case draws nothing";
    if (c.xor_drawing) {
        EXPECT_EQ(painted, 0);
    }
    for (Screen* s : {&planes, &partners, &packed}) {
        EXPECT_EQ(s->machine.bracket_violations(), 0u);
        EXPECT_EQ(s->machine.unmapped_memory_accesses(), 0u);
    }
    if (c.xor_drawing) {  // drawn twice, the XOR leaves no trace
        // These runs start from what the first ones left on the screen, so the second XOR has to
        // bring back the exact picture.
        EXPECT_EQ(planes.run(c, ink16), picture);
        EXPECT_EQ(packed.run(c, ink256), picture256);
    }
}

const uint8_t* checker = pc98::checker_pattern.data();
// Starts five bytes into the table, so the stripes begin at another phase.
const uint8_t* stripe5 = pc98::stripe_pattern.data() + 5;

// Wraps a draw function so that it runs with a pattern. Both arguments are captured by value,
// because the returned lambda outlives this call.
auto patterned(const uint8_t* pattern, std::function<void(pc98::Display&)> draw) {
    return [pattern, draw](pc98::Display& d) {
        d.set_pattern(pattern);
        draw(d);
        // The pattern stays set in the display until it is changed, so it is cleared for whatever
        // draws next.
        d.set_pattern(nullptr);
    };
}

// The 96 characters from 0x20 to 0x7f. There is no zero among them, so c_str() passes on the full
// string.
std::string all_glyphs() {
    std::string s;
    for (int c = 0x20; c < 0x80; ++c) s.push_back(char(c));
    return s;
}

// The coordinates are picked for their edges. The line from 9 to 12 stays inside the byte that
// holds pixels 8 to 15, while others start or end in mid-byte or run off the screen. Colours come
// from the display, not from constants, so one case serves all three inks.
INSTANTIATE_TEST_SUITE_P(
    Primitives, PrimitiveTest,
    ::testing::Values(
        PrimitiveCase{"hline", [](pc98::Display& d) { d.hline(3, 10, 300, d.graphics.bitmap_color); }},
        PrimitiveCase{"hline_within_one_byte",
                      [](pc98::Display& d) { d.hline(9, 11, 4, d.graphics.bitmap_color); }},
        PrimitiveCase{"hline_cut_at_both_edges",
                      [](pc98::Display& d) { d.hline(-20, 12, 700, d.graphics.bitmap_color); }},
        PrimitiveCase{"hline_checkered",
                      patterned(checker, [](pc98::Display& d) { d.hline(5, 13, 77, d.graphics.bitmap_color); })},
        PrimitiveCase{"vline", [](pc98::Display& d) { d.vline(77, -5, 300, d.graphics.bitmap_color); }},
        PrimitiveCase{"vline_striped", patterned(stripe5, [](pc98::Display& d) {
                          d.vline(78, 20, 100, d.graphics.bitmap_color);
                      })},
        PrimitiveCase{"line_shallow",
                      [](pc98::Display& d) { d.line(10, 300, 400, 250, d.graphics.bitmap_color); }},
        PrimitiveCase{"line_steep_off_the_screen",
                      [](pc98::Display& d) { d.line(600, -30, 650, 420, d.graphics.bitmap_color); }},
        PrimitiveCase{"fill_box", [](pc98::Display& d) { d.fill_box(13, 40, 203, 77, d.graphics.bitmap_color); }},
        PrimitiveCase{"fill_box_whole_rows",
                      [](pc98::Display& d) { d.fill_box(0, 390, 640, 20, d.graphics.bitmap_color); }},
        PrimitiveCase{"fill_box_checkered_title_bar", patterned(checker, [](pc98::Display& d) {
                          // Covers pixels 101 to 296, so it starts at the sixth pixel of a byte
                          // and ends on the first pixel of another.
                          d.fill_box(101, 50, 196, 8, d.graphics.bitmap_color);
                      })},
        PrimitiveCase{"fill_box_striped_whole_rows", patterned(stripe5, [](pc98::Display& d) {
                          // Runs from -4 to 655, so after cutting it spans the full 640 pixels.
                          d.fill_box(-4, 100, 660, 9, d.graphics.bitmap_color);
                      })},
        PrimitiveCase{"bevel_box", [](pc98::Display& d) {
                          d.bevel_box(30, 30, 50, 40, d.colors.font_color2_index,
                                      d.colors.font_color_index);
                      }},
        PrimitiveCase{"panel_box", [](pc98::Display& d) {
                          const pc98::UiColors& c = d.colors;
                          d.panel_box(31, 150, 93, 41, c.window_color_index, c.font_color2_index,
                                      c.font_color_index);
                      }},
        PrimitiveCase{"bar_panel", [](pc98::Display& d) {
                          const pc98::UiColors& c = d.colors;
                          d.bar_panel(200, 150, 12, 12, c.font_color_index, c.font_color2_index,
                                      c.font_color_index, 7, c.window_color2_index);
                      }},
        PrimitiveCase{"put_bitmap_shifted_off_the_left_edge",
                      [](pc98::Display& d) {
                          // Two bytes a row, three rows. At x = -5 the first five bits are lost:
                          // the first row, 0xf0 0x0f, leaves its four last bits at pixels 7 to 10.
                          static const uint8_t bits[] = {0xf0, 0x0f, 0xa5, 0x5a, 0xff, 0x81};
                          d.put_bitmap(-5, 60, 16, 3, bits);
                      }},
        PrimitiveCase{"draw_text_in_a_band", [](pc98::Display& d) {
                          d.draw_text(pc98::text_font, 3, 100, all_glyphs().c_str());
                      }},
        PrimitiveCase{"draw_text_cut_at_the_top", [](pc98::Display& d) {
                          d.draw_text(pc98::text_font, 21, -4, "Cut at the top");
                      }},
        PrimitiveCase{"draw_text_of_icons_row_by_row", [](pc98::Display& d) {
                          d.draw_text(pc98::icon_font, 17, 200, "!\"#$%&'()*+,-");
                      }},
        PrimitiveCase{"draw_char", [](pc98::Display& d) {
                          d.draw_char(pc98::text_font, 6, 220, 'W');
                      }},
        PrimitiveCase{"draw_label", [](pc98::Display& d) {
                          d.draw_label(pc98::text_font, 300, 300, "Load 1set");
                      }},
        PrimitiveCase{"draw_icon_shadowed",
                      [](pc98::Display& d) { d.draw_icon_shadowed(401, 301, 9); }},
        PrimitiveCase{"draw_button", [](pc98::Display& d) { d.draw_button(450, 330, 4); }},
        PrimitiveCase{"draw_button_pressed",
                      [](pc98::Display& d) { d.draw_button_pressed(500, 330, 13); }},
        PrimitiveCase{"xor_hline",
                      patterned(stripe5, [](pc98::Display& d) { d.xor_hline(7, 77, 333); }), true},
        PrimitiveCase{"xor_vline",
                      patterned(stripe5, [](pc98::Display& d) { d.xor_vline(333, -7, 200); }),
                      true},
        PrimitiveCase{"xor_box_striped",
                      patterned(stripe5, [](pc98::Display& d) { d.xor_box(99, 41, 198, 303); }),
                      true},
        PrimitiveCase{"xor_box_solid_cut_at_the_edges",
                      [](pc98::Display& d) { d.xor_box(-3, 390, 700, 30); }, true}),
    CaseName());

TEST(PixelOnBothScreens, ReadsTheColourNumberAndZeroOutsideTheScreen) {
    Numbers picture = picture16();
    Numbers picture256 = picture;
    // 7 is odd, so 256 neighbouring pixels take on all 256 values. Pixel (5, 17) has index 10885
    // and holds 163, which a read of four bits alone would get wrong.
    for (std::size_t i = 0; i < picture256.size(); ++i) picture256[i] = int((i * 7) & 0xff);
    Screen planes(ScreenMode::colours16, picture);
    Screen packed(ScreenMode::colours256, picture256);
    for (auto [x, y] : {std::pair{0, 0}, {639, 0}, {5, 17}, {331, 200}, {639, 399}}) {
        EXPECT_EQ(planes.display.get_pixel(int16_t(x), int16_t(y)),
                  picture[std::size_t(y * 640 + x)]);
        EXPECT_EQ(packed.display.get_pixel(int16_t(x), int16_t(y)),
                  picture256[std::size_t(y * 640 + x)]);
    }
    EXPECT_EQ(packed.display.get_pixel(-1, 0), 0);
    // Row 400 would be offset 256000, just past the last pixel. The access count below shows that
    // the 0 comes from a range check and not from a stray read.
    EXPECT_EQ(packed.display.get_pixel(0, 400), 0);
    EXPECT_EQ(packed.machine.unmapped_memory_accesses(), 0u);
}

}  // namespace
}  // namespace pc98_test
