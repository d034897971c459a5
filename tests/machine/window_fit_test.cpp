#include "machine/front_ends/window_fit.h"

#include <gtest/gtest.h>

#include <ostream>

namespace machine {

void PrintTo(const WindowPlace& p, std::ostream* out) {
    *out << p.window.width << " x " << p.window.height << " at " << p.window.x << ", " << p.window.y
         << ", at least " << p.least_width << " x " << p.least_height << ", scale " << p.scale;
}

namespace {

struct PlaceCase {
    const char* name;
    Area usable;
    WindowFrame frame;
    int asked_scale;
    double density;
    WindowPlace place;
};

void PrintTo(const PlaceCase& c, std::ostream* out) {
    *out << c.name;
}

class NewWindow : public ::testing::TestWithParam<PlaceCase> {};

// The window with its frame inside the usable area, centred there.
TEST_P(NewWindow, FitsTheUsableAreaWithItsFrame) {
    const PlaceCase& c = GetParam();
    const WindowPlace place = place_window(c.usable, c.frame, c.asked_scale, c.density);
    EXPECT_EQ(place, c.place);
    EXPECT_GE(place.window.x - c.frame.left, c.usable.x);
    EXPECT_GE(place.window.y - c.frame.top, c.usable.y);
    EXPECT_LE(place.window.x + place.window.width + c.frame.right, c.usable.x + c.usable.width);
    EXPECT_LE(place.window.y + place.window.height + c.frame.bottom, c.usable.y + c.usable.height);
}

constexpr WindowFrame openbox{20, 1, 5, 1};  // a title bar, thin borders

INSTANTIATE_TEST_SUITE_P(
    Cases, NewWindow,
    ::testing::Values(
        // Scale 2 would fill the screen, and the title bar would push 25 rows out of sight.
        PlaceCase{"TitleBarTakesScaleTwoAway",
                  {0, 0, 1280, 800},
                  openbox,
                  0,
                  1.0,
                  {{320, 207, 640, 400}, 640, 400, 1}},
        PlaceCase{"WithoutAFrameScaleTwoFits",
                  {0, 0, 1280, 800},
                  {},
                  0,
                  1.0,
                  {{0, 0, 1280, 800}, 640, 400, 2}},
        PlaceCase{"RoomForScaleTwoAndTheFrame",
                  {0, 0, 1600, 1000},
                  openbox,
                  0,
                  1.0,
                  {{160, 107, 1280, 800}, 640, 400, 2}},
        // A panel at the top: the usable area starts below it.
        PlaceCase{"BelowAPanel",
                  {0, 32, 1600, 968},
                  openbox,
                  0,
                  1.0,
                  {{160, 123, 1280, 800}, 640, 400, 2}},
        // PC98_SCALE keeps its scale; the window stays inside the area with its frame.
        PlaceCase{"AskedScaleCutToTheArea",
                  {0, 0, 1600, 1000},
                  openbox,
                  3,
                  1.0,
                  {{1, 20, 1598, 975}, 640, 400, 3}},
        PlaceCase{"AskedScaleOne",
                  {0, 0, 1600, 1000},
                  openbox,
                  1,
                  1.0,
                  {{480, 307, 640, 400}, 640, 400, 1}},
        // Two device pixels a point: the scale counts device pixels, the place points.
        PlaceCase{
            "HighDensity", {0, 0, 1280, 800}, openbox, 0, 2.0, {{160, 107, 960, 600}, 320, 200, 3}},
        // A display smaller than the screen with its frame: scale 1, cut to what is there.
        PlaceCase{
            "SmallDisplay", {0, 0, 640, 400}, openbox, 0, 1.0, {{1, 20, 638, 375}, 638, 375, 1}}),
    [](const ::testing::TestParamInfo<PlaceCase>& param) { return param.param.name; });

}  // namespace
}  // namespace machine
