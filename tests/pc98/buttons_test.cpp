// Raised and pressed buttons and the interface colour swap.
#include "display_fixture.h"

namespace pc98_test {
namespace {

class ButtonTest : public DisplayTest {
  protected:
    void SetUp() override {
        ASSERT_EQ(display.init_fonts(0), 0);
        display.colors = {7, 8, 1, 15};  // face, pressed face, dark and text, light and shadow
        paint(4);
    }
};

struct ButtonCase {
    const char* name;
    int16_t icon;
    int16_t pressed;
    int width, height;
    int face, top_left, bottom_right, icon_ink;
};

class ButtonLookTest : public ButtonTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ButtonLookTest, SizeEdgesFaceAndIconColours) {
    const ButtonCase& c = GetParam();
    display.draw_begin();
    display.draw_button_state(100, 50, c.icon, c.pressed);
    display.draw_end();
    EXPECT_EQ(pixel(100, 50), c.top_left);
    EXPECT_EQ(pixel(100, 50 + c.height - 2), c.top_left);  // left edge
    EXPECT_EQ(pixel(100 + c.width - 1, 50 + c.height - 1), c.bottom_right);
    EXPECT_EQ(pixel(100 + c.width - 1, 51), c.bottom_right);  // right edge
    EXPECT_EQ(pixel(100 + c.width, 50), 4);
    EXPECT_EQ(pixel(100, 50 + c.height), 4);
    EXPECT_EQ(pixel(101, 51), c.face);      // the icons used here leave their top-left corner blank
    EXPECT_EQ(pixel(102, 52), c.icon_ink);  // their pixel (1, 1) is ink
    EXPECT_EQ(display.colors.window_color_index, 7);
    EXPECT_EQ(display.colors.window_color2_index, 8);
    EXPECT_EQ(display.colors.font_color_index, 1);
    EXPECT_EQ(display.colors.font_color2_index, 15);
}

INSTANTIATE_TEST_SUITE_P(Buttons, ButtonLookTest,
                         ::testing::Values(ButtonCase{"raised_14x14", 13, 0, 16, 16, 7, 15, 1, 1},
                                           ButtonCase{"pressed_14x14", 13, 1, 16, 16, 8, 1, 15, 15},
                                           ButtonCase{"raised_16x14", 2, 0, 18, 16, 7, 15, 1, 1},
                                           ButtonCase{"pressed_16x14", 2, 5, 18, 16, 8, 1, 15, 15}),
                         CaseName());

TEST_F(ButtonTest, ShadowLiesOneRightAndOneDownOfTheIcon) {
    display.draw_begin();
    display.draw_icon_shadowed(10, 10, 12);  // icon 12 is a frame: row 0 is all ink
    display.colors.font_color2_index = -1;
    display.draw_icon_shadowed(30, 10, 12);
    display.draw_icon_shadowed(50, 10, 14);  // not an icon: nothing
    display.draw_icon_shadowed(50, 10, -1);
    display.draw_end();
    EXPECT_EQ(pixel(10, 10), 1);
    EXPECT_EQ(pixel(18, 11), 15);  // shadow of the top-right corner
    EXPECT_EQ(pixel(38, 11), 4);
    for (int x = 48; x < 70; ++x) EXPECT_EQ(pixel(x, 11), 4);
}

TEST_F(ButtonTest, SwapExchangesTheTwoPairsOfColours) {
    display.swap_ui_colors();
    EXPECT_EQ(display.colors.window_color_index, 8);
    EXPECT_EQ(display.colors.window_color2_index, 7);
    EXPECT_EQ(display.colors.font_color_index, 15);
    EXPECT_EQ(display.colors.font_color2_index, 1);
}

}  // namespace
}  // namespace pc98_test
