#include "machine/chips/frame.h"

#include <gtest/gtest.h>

#include <vector>

#include "machine/chips/packed.h"
#include "machine/chips/ports.h"
#include "machine/front_ends/window_fit.h"
#include "machine/host/machine.h"
#include "machine/host/state.h"
#include "quiet_machine.h"
#include "tests/support/test_front_end.h"

namespace machine {
namespace {

using test_support::quiet_config;

// Sets every plane's byte at (x, y) on, a white 8-pixel run in the default palette.
void light(Machine& m, int x, int y) {
    for (int p = 0; p < 4; ++p) m.vram_write(p, uint16_t(plane_offset(x, y)), 0xff);
}

// The frame converts its changed rows as a whole conversion does, at any pitch.
void expect_rows_as_whole(const Machine& m, const Frame& frame) {
    std::vector<uint32_t> whole(std::size_t(screen_width) * screen_height);
    m.render_rgba(whole.data());
    for (const RowRun& run : frame.changed())
        for (int pitch : {screen_width, screen_width + 16}) {
            std::vector<uint32_t> rows(std::size_t(pitch) * run.count);
            frame.convert(run, rows.data(), pitch * int(sizeof(uint32_t)));
            for (int y = 0; y < run.count; ++y) {
                const auto row = rows.begin() + std::ptrdiff_t(y) * pitch;
                EXPECT_TRUE(
                    std::equal(row, row + screen_width,
                               whole.begin() + std::ptrdiff_t(run.first + y) * screen_width))
                    << "row " << run.first + y << ", pitch " << pitch;
            }
        }
}

TEST(Frame, FindsOnlyTheRowsThatDiffer) {
    Machine m(quiet_config());
    Frame frame;
    ASSERT_TRUE(frame.update(m.state()));
    EXPECT_EQ(std::vector<RowRun>(frame.changed().begin(), frame.changed().end()),
              (std::vector<RowRun>{{0, screen_height}}))
        << "at the first update every row changed";
    EXPECT_FALSE(frame.update(m.state()));
    EXPECT_TRUE(frame.changed().empty());

    // A cell of 12 x 14 pixels, a row on its own and the last row.
    for (int y = 57; y < 71; ++y) light(m, 100, y);
    light(m, 0, 200);
    light(m, 632, 399);
    ASSERT_TRUE(frame.update(m.state()));
    EXPECT_EQ(std::vector<RowRun>(frame.changed().begin(), frame.changed().end()),
              (std::vector<RowRun>{{57, 14}, {200, 1}, {399, 1}}));
    expect_rows_as_whole(m, frame);

    // The same bytes written again change nothing shown.
    light(m, 0, 200);
    EXPECT_FALSE(frame.update(m.state()));

    // Bytes past the shown 32,000 of a plane are never shown.
    m.vram_write(0, 32100, 0xff);
    EXPECT_FALSE(frame.update(m.state()));
}

TEST(Frame, APaletteChangeOrAForgottenFrameChangesEveryRow) {
    Machine m(quiet_config());
    Frame frame;
    frame.update(m.state());
    m.outp(machine::port_palette_index, 3);
    m.outp(machine::port_palette_red, 1);
    ASSERT_TRUE(frame.update(m.state()));
    EXPECT_EQ(frame.changed().size(), 1u);
    EXPECT_EQ(frame.changed()[0], (RowRun{0, screen_height}));
    expect_rows_as_whole(m, frame);
    m.outp(machine::port_palette_red, 1);  // the same level again
    EXPECT_FALSE(frame.update(m.state()));

    frame.forget();
    ASSERT_TRUE(frame.update(m.state()));
    EXPECT_EQ(frame.changed()[0], (RowRun{0, screen_height}));
}

// On the packed screen the frame looks at the rows written since its last update, and of them
// finds those whose bytes differ; a change of the 256 entries or of the screen shown is every
// row.
TEST(Frame, OnThePackedScreenFindsTheRowsThatDiffer) {
    Machine m(quiet_config());
    Frame frame;
    frame.update(std::as_const(m).state());
    m.outp(port_mode_flip_flop_2, 0x07);
    m.outp(port_mode_flip_flop_2, 0x21);
    m.memory_write(register_linear_window, 1);
    const State& s = std::as_const(m).state();
    ASSERT_TRUE(frame.update(s));
    EXPECT_EQ(frame.changed()[0], (RowRun{0, screen_height})) << "the screen shown changed";
    EXPECT_FALSE(frame.update(s));

    const std::vector<uint8_t> cell(12 * 14, 9);
    m.linear_write_rect(linear_window + 57 * 640 + 100, 12, 14, cell.data());
    m.linear_write(linear_window + 200 * 640 + 639, cell.data(), 2);  // the end of 200, 201's start
    m.memory_write(register_bank_a8, 3);
    m.memory_write(0xa8000 + 0x10, 0);  // row 153 through bank 3, the byte it held
    m.memory_write(register_bank_b0, 7);
    m.memory_write(0xb0000 + 399 * 640 + 5 - 7 * 0x8000, 7);  // row 399 through bank 7
    ASSERT_TRUE(frame.update(s));
    EXPECT_EQ(std::vector<RowRun>(frame.changed().begin(), frame.changed().end()),
              (std::vector<RowRun>{{57, 14}, {200, 2}, {399, 1}}));
    expect_rows_as_whole(m, frame);

    m.linear_write(linear_window + 200 * 640 + 639, cell.data(), 2);
    EXPECT_FALSE(frame.update(s)) << "the same bytes again";

    m.outp(port_palette_index, 250);
    m.outp(port_palette_red, 1);
    ASSERT_TRUE(frame.update(s));
    EXPECT_EQ(frame.changed()[0], (RowRun{0, screen_height}));
    expect_rows_as_whole(m, frame);

    // Bytes changed through the state are found too.
    m.state().packed.pixels.bytes()[300 * 640] = 0x80;
    ASSERT_TRUE(frame.update(m.state()));
    EXPECT_EQ(frame.changed()[0], (RowRun{300, 1}));

    m.outp(port_mode_flip_flop_2, 0x20);
    ASSERT_TRUE(frame.update(s));
    EXPECT_EQ(frame.changed()[0], (RowRun{0, screen_height})) << "back to the planes";
    expect_rows_as_whole(m, frame);
    EXPECT_EQ(m.unmapped_memory_accesses(), 0u);
}

// A machine whose front end shows the screen, given its first picture at the first retrace.
class FramePresents : public ::testing::Test {
  protected:
    void SetUp() override {
        shown.screen = true;
        m.set_front_end(std::move(owned_));  // `shown` stays the machine's front end
        m.advance_retraces(1);
        ASSERT_EQ(shown.presents, 1);
    }

    Machine m{quiet_config()};
    std::unique_ptr<TestFrontEnd> owned_ = std::make_unique<TestFrontEnd>();
    TestFrontEnd& shown = *owned_;
};

// A front end that shows the screen is presented only what differs from its last picture:
// pointer motion, the cursor shown and hidden, and drawing the same bytes again present nothing.
TEST_F(FramePresents, OnlyChangedPicturesArePresented) {
    EXPECT_EQ(shown.presented_rows, (std::vector<RowRun>{{0, screen_height}}));

    Regs show{1}, hide{2}, poll{3};
    m.int33(show);
    for (int i = 0; i < 50; ++i) {
        shown.sample = {10 + 7 * i, 20 + 3 * i, 0};
        m.int33(poll);
        m.advance_retraces(1);
    }
    EXPECT_EQ(shown.presents, 1) << "pointer motion presented";
    EXPECT_TRUE(shown.cursor);

    m.int33(hide);
    EXPECT_FALSE(shown.cursor);
    light(m, 8, 8);
    m.int33(show);
    m.advance_retraces(1);
    EXPECT_EQ(shown.presents, 2);
    EXPECT_EQ(shown.presented_rows, (std::vector<RowRun>{{8, 1}}));

    m.int33(hide);
    light(m, 8, 8);
    m.outp(machine::port_grcg_mode, 0xc0);  // the GRCG drawing what is there already
    for (int i = 0; i < 4; ++i) m.outp(machine::port_grcg_tile, 0xff);
    m.grcg_write(uint16_t(plane_offset(8, 8)), 0xff);
    m.outp(machine::port_grcg_mode, 0x00);
    m.int33(show);
    m.advance_retraces(3);
    EXPECT_EQ(shown.presents, 2) << "the same picture presented again";
}

// A front end that lost its picture (a window's pixels made new) is given every row again at
// the next retrace, though nothing changed, and only once.
TEST_F(FramePresents, ALostPictureIsPresentedWhole) {
    shown.lost = true;
    m.advance_retraces(1);
    EXPECT_EQ(shown.presents, 2);
    EXPECT_EQ(shown.presented_rows, (std::vector<RowRun>{{0, screen_height}}));
    m.advance_retraces(3);
    EXPECT_EQ(shown.presents, 2) << "presented again with nothing lost";
}

struct Fit {
    int width, height;  // device pixels
    Placement placement;
};
class WindowFit : public ::testing::TestWithParam<Fit> {};

TEST_P(WindowFit, PlacesTheScreenAtTheLargestWholeScaleCentred) {
    const Fit& fit = GetParam();
    EXPECT_EQ(place_screen(fit.width, fit.height), fit.placement);
}
INSTANTIATE_TEST_SUITE_P(Sizes, WindowFit,
                         ::testing::Values(Fit{640, 400, {0, 0, 1}}, Fit{1024, 768, {192, 184, 1}},
                                           Fit{1279, 800, {319, 200, 1}}, Fit{1280, 800, {0, 0, 2}},
                                           Fit{1600, 1000, {160, 100, 2}},
                                           Fit{2560, 1600, {0, 0, 4}},
                                           Fit{3840, 2160, {320, 80, 5}},
                                           Fit{300, 200, {-170, -100, 1}}));

TEST(WindowFit, OutputPixelsMapToTheScreenPixelUnderThem) {
    const Placement p{160, 100, 2};
    EXPECT_EQ(screen_pixel_at(p, 160, 100), (ScreenPixel{0, 0}));
    EXPECT_EQ(screen_pixel_at(p, 161, 101), (ScreenPixel{0, 0}));
    EXPECT_EQ(screen_pixel_at(p, 162, 103), (ScreenPixel{1, 1}));
    EXPECT_EQ(screen_pixel_at(p, 160 + 1279, 100 + 799), (ScreenPixel{639, 399}));
    EXPECT_EQ(screen_pixel_at(p, 159, 99), (ScreenPixel{0, 0})) << "left of and above it";
    EXPECT_EQ(screen_pixel_at(p, 1599, 999), (ScreenPixel{639, 399})) << "right of and below";
    EXPECT_EQ(fitting_scale(1024, 768 - 48), 1);
    EXPECT_EQ(fitting_scale(1600, 1000 - 48), 2);
    EXPECT_EQ(fitting_scale(100, 100), 1) << "at least 1";
}

}  // namespace
}  // namespace machine
