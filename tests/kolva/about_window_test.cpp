#include "kolva/about_window.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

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
    ASSERT_EQ(kolva::about_open(*app_), 0);
    zet::ZetWindow w = app_->about.about_window;
    ASSERT_GT(w, 0);
    int16_t x = 0, y = 0, width = 0, height = 0;
    zet::ZetGetGeometry(app_->zet, w, &x, &y, &width, &height);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 100);
    EXPECT_EQ(width, 160);
    EXPECT_EQ(height, 92);
    EXPECT_EQ(app_->zet.window(w)->event_mask, kolva::about_event_mask);
    EXPECT_STREQ(app_->about.about_text, app_->about.about_title);
    EXPECT_GT(zet::ZetEventsPending(app_->zet), 0);  // its Expose

    kolva::draw_about(*app_);
    EXPECT_EQ(machine_->bracket_violations(), 0u);
    const pc98::UiColors& c = app_->display.colors;
    std::set<int> seen;
    for (int py = 0; py < 92; ++py)
        for (int px = 0; px < 160; ++px) seen.insert(pixel(200 + px, 100 + py));
    // Faces, lines and text only.
    EXPECT_EQ(seen, (std::set<int>{c.window_color_index, c.window_color2_index, c.font_color_index,
                                   c.font_color2_index}));
    EXPECT_EQ(pixel(200 + 159, 100 + 91), c.window_color2_index);  // the first line's end
    EXPECT_EQ(pixel(200 + 1, 100 + 91), c.window_color_index);     // face between lines
}

TEST_F(WindowTest, TheMemoryLineShowsTheMemoryFreeAtEachDrawing) {
    start();
    char before[256], after[256];
    kolva::format_memory_line(*app_, before, sizeof before);
    EXPECT_EQ(std::string(before), "coreleft " + std::to_string(machine_->coreleft()) +
                                       ", farcoreleft " + std::to_string(machine_->farcoreleft()));
    machine::FarPtr block = machine_->farmalloc(4096);
    ASSERT_FALSE(block.is_null());
    kolva::format_memory_line(*app_, after, sizeof after);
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
        zet::ZetEvent event{c.type, 3, {c.detail, 10, 10, 0}};
        EXPECT_EQ(kolva::about_press(event), c.result) << c.type << " " << c.detail;
    }
    start();
    ASSERT_EQ(kolva::about_open(*app_), 0);
    kolva::about_close(*app_);
    EXPECT_EQ(app_->about.about_window, 0);
}

}  // namespace
