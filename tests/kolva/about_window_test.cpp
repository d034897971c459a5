/*
 * Checks the about window from its title to its closing, mostly by the pixels that end up on the
 * screen. The title is composed first, then the window is opened at the position from the
 * settings, with the title as its text, and drawn. The drawing also shows the free memory, which
 * is asked for anew each time. The window tests call start() before they touch the app or the
 * machine.
 */
#include "kolva/about_window.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "kolva/files/labels.h"
#include "window_fixture.h"

namespace {

using kolva_test::WindowTest;

TEST(AboutTitle, NamesTheProgramAndItsRevision) {
    kolva::AboutWindow about;
    kolva::compose_about_title(about, "kolva");
    EXPECT_STREQ(about.about_title, "* kolva $Revision: 1.18 $ *");
}

TEST_F(WindowTest, TheAboutWindowOpensAtItsPositionAndDrawsItself) {
    start();
    kolva::compose_about_title(app_->about, "kolva");
    ASSERT_EQ(kolva::about_open(app_->about, app_->zet, app_->settings.about_pos), 0);
    zet::ZetWindow w = app_->about.about_window;
    ASSERT_GT(w, 0);
    int16_t x = 0, y = 0, width = 0, height = 0;
    zet::ZetGetGeometry(app_->zet, w, &x, &y, &width, &height);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 100);
    EXPECT_EQ(width, 160);
    EXPECT_EQ(height, 92);
    EXPECT_EQ(app_->zet.window(w)->event_mask, zet::ButtonPressMask | zet::ExposureMask);
    EXPECT_STREQ(app_->about.about_text, app_->about.about_title);
    EXPECT_GT(zet::ZetEventsPending(app_->zet), 0);  // its Expose

    kolva::draw_about(app_->about, kolva::app_labels(*app_), *machine_);
    EXPECT_EQ(machine_->bracket_violations(), 0u);
    const pc98::UiColors& c = app_->display.colors;
    // Colours are gathered from all 160 x 92 pixels, so a stray colour fails as much as one that
    // was not drawn.
    std::set<int> seen;
    for (int py = 0; py < 92; ++py)
        for (int px = 0; px < 160; ++px) seen.insert(pixel(200 + px, 100 + py));
    // Faces, lines and text only.
    EXPECT_EQ(seen, (std::set<int>{c.window_color_index, c.window_color2_index, c.font_color_index,
                                   c.font_color2_index}));
    EXPECT_EQ(pixel(200 + 159, 100 + 91), c.window_color2_index);  // the first line's end
    EXPECT_EQ(pixel(200 + 1, 100 + 91), c.window_color_index);     // face between lines
}

TEST_F(WindowTest, TheTitleBarTheLinesAndTheMemoryLineLieWhereTheyBelong) {
    start();
    kolva::compose_about_title(app_->about, "kolva");
    ASSERT_EQ(kolva::about_open(app_->about, app_->zet, app_->settings.about_pos), 0);
    kolva::draw_about(app_->about, kolva::app_labels(*app_), *machine_);
    const pc98::UiColors& c = app_->display.colors;
    const int h = app_->display.text_height(pc98::text_font, "Hg") + 1;
    // The bar behind the title has the colour of the lines; a title near the full width of 160
    // would cover the pixels looked at in row 0.
    const int title_width = app_->display.text_width(pc98::text_font, app_->about.about_text);
    ASSERT_LT(title_width, 150);
    auto at = [&](int x, int y) { return pixel(200 + x, 100 + y); };
    // The bar behind the title is h + 1 rows high.
    EXPECT_EQ(at(1, h), c.window_color2_index);
    EXPECT_EQ(at(1, h + 1), c.window_color_index);
    // The last of the 40 lines runs from (156, 0) to (3, 91).
    EXPECT_EQ(at(156, 0), c.window_color2_index);
    EXPECT_EQ(at(3, 91), c.window_color2_index);
    EXPECT_EQ(at(158, 0), c.window_color_index);

    // The memory line's first row of ink lies h + 2 rows below where the same text drawn at
    // the top of a window has it.
    auto is_ink = [&](int color) {
        return color == c.font_color_index || color == c.font_color2_index;
    };
    // Gives the row within the window, not on the screen, or -1 when there is no ink between the
    // two rows.
    auto first_ink_row = [&](int sx, int sy, int from, int to) {
        for (int y = from; y < to; ++y)
            for (int x = 0; x < 160; ++x)
                if (is_ink(pixel(sx + x, sy + y))) return y;
        return -1;
    };
    // Begins below the bar, rows 0 to h, as the title's own ink would be found first otherwise.
    int in_about = first_ink_row(200, 100, h + 1, 92);
    // A second window of the same size serves as the measure: the memory line is drawn at its top,
    // so the test needs no knowledge of where the font puts its first ink. It starts at row 250,
    // clear of the about window's rows 100 to 191.
    zet::ZetWindow plain = zet::ZetOpenWindow(app_->zet, 0, 200, 250, 160, 92, 1);
    ASSERT_GT(plain, 0);
    char memory[256];
    kolva::format_memory_line(*machine_, memory, sizeof memory);
    kolva::LabelContext labels = kolva::app_labels(*app_);
    app_->display.draw_begin();
    zet::ZetFillBox(app_->zet, plain, labels.face_gc, 0, 0, 160, 92);
    kolva::shadow_text(labels, plain, 0, 0, memory, false);
    app_->display.draw_end();
    int at_top = first_ink_row(200, 250, 0, 92);
    ASSERT_GE(at_top, 0);
    EXPECT_EQ(in_about, at_top + h + 2);
}

TEST_F(WindowTest, TheMemoryLineShowsTheMemoryFreeAtEachDrawing) {
    start();
    char before[256], after[256];
    kolva::format_memory_line(*machine_, before, sizeof before);
    EXPECT_EQ(std::string(before), "coreleft " + std::to_string(machine_->coreleft()) +
                                       ", farcoreleft " + std::to_string(machine_->farcoreleft()));
    // Holding 4096 bytes between the two calls changes what is free, so a line kept from the first
    // call would show.
    machine::FarPtr block = machine_->farmalloc(4096);
    ASSERT_FALSE(block.is_null());
    kolva::format_memory_line(*machine_, after, sizeof after);
    EXPECT_STRNE(before, after);
    machine_->farfree(block);
}

TEST_F(WindowTest, AnyButtonPressClosesTheAboutWindow) {
    struct Case {
        int16_t type, detail;
        int result;
    } cases[] = {{zet::ButtonPress, 1, 1},
                 {zet::ButtonPress, 2, 1},
                 {zet::ButtonRelease, 1, 0},
                 {zet::MotionNotify, 0, 0},
                 {zet::Expose, 0, 0}};
    for (const Case& c : cases) {
        // A press counts whichever the button; a release, motion and Expose do not. about_press is
        // given the event alone and needs no window, so this runs before start().
        zet::ZetEvent event{c.type, 3, {c.detail, 10, 10, 0}};
        EXPECT_EQ(kolva::about_press(event), c.result) << c.type << " " << c.detail;
    }
    start();
    ASSERT_EQ(kolva::about_open(app_->about, app_->zet, app_->settings.about_pos), 0);
    kolva::about_close(app_->about, app_->zet);
    EXPECT_EQ(app_->about.about_window, 0);
}

}  // namespace
