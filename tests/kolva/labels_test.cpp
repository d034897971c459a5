/*
 * Draws labels and buttons into a window of a simulated machine and reads the pixels back from its
 * video memory. The fixture starts the window system, fills the screen with one colour, opens a
 * window and makes a drawing context for each label colour, so a pixel's colour tells which
 * context drew it. Drawing goes between draw_begin and draw_end, and the checks follow. The last
 * two tests cover shortening text to a width and deciding whether a click lies in a rectangle.
 */
#include "kolva/files/labels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "machine/host/machine.h"
#include "pc98/display.h"
#include "zet/zet.h"

namespace {

constexpr int16_t text_color = 1, text2_color = 2, face_color = 3, face2_color = 4;
// Differs from the four label colours, so a pixel still showing it was not drawn by a button.
constexpr int16_t screen_fill = 5;

// A machine with the window system started, one window at (100, 50) and four contexts of
// distinct colours.
class LabelsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        display_ = zet::ZetOpen(zet_, nullptr);
        ASSERT_NE(display_, nullptr);
        display.draw_begin();
        // Done before the window opens, so the checks just outside a button have a known colour to
        // find.
        display.fill_box(0, 0, 640, 400, screen_fill);
        display.draw_end();
        window_ = zet::ZetOpenWindow(zet_, 0, 100, 50, 200, 200, 1);
        ASSERT_GT(window_, 0);
        auto context = [&](int16_t color) {
            // The bit passed with the values names the foreground as the one field set here.
            zet::ZetContextValues values;
            values.foreground = color;
            return zet::ZetNewContext(zet_, zet::context_foreground_bit, &values);
        };
        // The contexts are matched by position: text, second text, face, second face. Exchanging
        // two would swap colours without a compile error.
        labels_ = std::make_unique<kolva::LabelContext>(
            kolva::LabelContext{zet_, context(text_color), context(text2_color),
                                context(face_color), context(face2_color)});
    }
    void TearDown() override { zet::ZetClose(zet_, display_); }

    // The colour of a window pixel, read from the four planes.
    int pixel(int x, int y) {
        // x and y count from the window's corner, so its origin is added: (140, 112) is read at
        // (240, 162) on the screen.
        return machine::pixel_index(
            [&](int plane, uint16_t offset) { return machine_.vram_read(plane, offset); }, 100 + x,
            50 + y);
    }
    void draw_button(const kolva::Rect& r, const char* text, bool pressed) {
        display.draw_begin();
        kolva::text_button(*labels_, window_, r, text, pressed);
        display.draw_end();
    }

    machine::Machine machine_;
    pc98::Display display{machine_};
    zet::Zet zet_{display};
    zet::ZetDisplay* display_ = nullptr;
    zet::ZetWindow window_ = 0;
    std::unique_ptr<kolva::LabelContext> labels_;
};

TEST_F(LabelsTest, ARaisedButtonHasLightUpperLeftAndDarkLowerRightEdges) {
    struct Look {
        bool pressed;
        int face, light, dark;
    } looks[] = {{false, face_color, text2_color, text_color},
                 {true, face2_color, text_color, text2_color}};
    for (const Look& look : looks) {
        SCOPED_TRACE(look.pressed ? "pressed" : "raised");
        // The rectangle covers columns 140 to 177 and rows 112 to 125. The pressed button is drawn
        // over the raised one, so its face, light and dark must replace every old colour.
        draw_button({140, 112, 38, 14}, "", look.pressed);
        EXPECT_EQ(pixel(140, 112), look.light);  // corner: top and left edges
        EXPECT_EQ(pixel(160, 112), look.light);  // top edge
        EXPECT_EQ(pixel(140, 118), look.light);  // left edge
        EXPECT_EQ(pixel(160, 125), look.dark);   // bottom edge, row 125
        EXPECT_EQ(pixel(177, 118), look.dark);   // right edge, column 177
        EXPECT_EQ(pixel(177, 112), look.dark);   // the right edge is drawn over the top one
        EXPECT_EQ(pixel(140, 125), look.dark);   // the bottom edge is drawn over the left one
        EXPECT_EQ(pixel(160, 118), look.face);
        EXPECT_EQ(pixel(178, 118), screen_fill);  // nothing outside the rectangle
        EXPECT_EQ(pixel(160, 126), screen_fill);
        EXPECT_EQ(pixel(139, 118), screen_fill);
        EXPECT_EQ(pixel(160, 111), screen_fill);
    }
}

TEST_F(LabelsTest, TheLabelStartsOnePixelInsideWithItsShadowBelowRight) {
    draw_button({140, 112, 38, 14}, "Sort", false);
    // The same text drawn by hand 60 rows lower: shadow at (142, 174), text at (141, 173).
    char text[] = "Sort";
    display.draw_begin();
    zet::ZetFillBox(zet_, window_, labels_->face_gc, 140, 172, 38, 14);
    zet::ZetDrawText(zet_, window_, labels_->text2_gc, 142, 174, text, 4);
    // Fills the buffer again, so the second call gets the whole word whatever the first left in
    // it.
    std::strcpy(text, "Sort");
    zet::ZetDrawText(zet_, window_, labels_->text_gc, 141, 173, text, 4);
    display.draw_end();
    int ink = 0, shadow = 0;
    // Compares only the inside, rows 113 to 124 and columns 141 to 176, because the copy drawn by
    // hand has no edges.
    for (int y = 113; y < 125; ++y)
        for (int x = 141; x < 177; ++x) {
            ASSERT_EQ(pixel(x, y), pixel(x, y + 60)) << x << "," << y;
            ink += pixel(x, y) == text_color;
            shadow += pixel(x, y) == text2_color;
        }
    // Two blank areas would also be equal, so both colours must really occur.
    EXPECT_GT(ink, 10);
    EXPECT_GT(shadow, 10);
}

TEST_F(LabelsTest, PressedTextExchangesInkAndShadow) {
    display.draw_begin();
    kolva::shadow_text(*labels_, window_, 10, 10, "Mask", false);
    kolva::shadow_text(*labels_, window_, 10, 40, "Mask", true);
    display.draw_end();
    for (int y = 10; y < 24; ++y)
        for (int x = 10; x < 40; ++x) {
            // The pressed text lies 30 rows lower. Ink and shadow change places there, and any
            // other pixel must be the same in both.
            int raised = pixel(x, y), pressed = pixel(x, y + 30);
            int expected = raised == text_color    ? text2_color
                           : raised == text2_color ? text_color
                                                   : raised;
            EXPECT_EQ(pressed, expected) << x << "," << y;
        }
}

TEST_F(LabelsTest, FitTextKeepsTheLongestFrontPartThatFits) {
    const std::string long_text = "A:\\DATA\\SOME\\RATHER\\LONG\\DIRECTORY\\NAME";
    int16_t full = display.text_width(pc98::text_font, long_text.c_str());
    // Makes sure that the case with width 60 really has to cut.
    ASSERT_GT(full, 60);
    struct Case {
        std::string text;
        int16_t width;
        int removed;
    } cases[] = {
        {"", 100, 0},         {"Sort", 100, 0},
        {long_text, full, 0}, {long_text, int16_t(full - 1), 1},
        {long_text, 60, 1},   {long_text, 0, 1},
        {long_text, -3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " in " + std::to_string(c.width));
        char buffer[80];
        std::strcpy(buffer, c.text.c_str());
        // The text is shortened in the buffer itself. The result only tells whether something was
        // cut: width 0 removes the whole text and still gives 1.
        EXPECT_EQ(kolva::fit_text(display, buffer, c.width), c.removed);
        std::string fitted = buffer;
        EXPECT_EQ(c.text.compare(0, fitted.size(), fitted), 0);  // a front part
        if (c.width <= 0) {
            EXPECT_EQ(fitted, "");
        }
        if (fitted.empty()) continue;
        EXPECT_LE(display.text_width(pc98::text_font, buffer), c.width);
        // Nothing may be cut without need: with one more character the text has to be too wide.
        if (fitted.size() < c.text.size()) {
            std::string one_more = c.text.substr(0, fitted.size() + 1);
            EXPECT_GT(display.text_width(pc98::text_font, one_more.c_str()), c.width);
        }
    }
}

TEST(PointInRect, RightAndBottomEdgesLieOutside) {
    // Inside are columns 140 to 177 and rows 112 to 125. Since 140 + 38 = 178 and 112 + 14 = 126
    // are the first values outside, (177, 125) is a hit and (178, 112) is not.
    const kolva::Rect r{140, 112, 38, 14};
    struct Case {
        int16_t x, y;
        int inside;
    } cases[] = {{140, 112, 1}, {177, 125, 1}, {160, 120, 1}, {178, 112, 0},
                 {140, 126, 0}, {139, 112, 0}, {140, 111, 0}, {-1, -1, 0}};
    for (const Case& c : cases) {
        zet::ZetEvent event{zet::ButtonPress, 2, {1, c.x, c.y, 0}};
        EXPECT_EQ(kolva::point_in_rect(event, r), c.inside) << c.x << "," << c.y;
    }
}

}  // namespace
