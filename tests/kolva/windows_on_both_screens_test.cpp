// The editor's windows on both screens: the main window with the moving block's outline, the
// about window and the file selector have the same shapes at the same places on the 16-colour
// and the 256-colour screen, under one mapping of colour numbers, and closing the windows gives
// each screen back byte for byte.
//
// The 16-colour driver holds the digital colours; the 256-colour one holds them in its row of
// entries 80 to 95 and pure blue everywhere else, so the interface colours come from that row:
// the mapping takes every colour n of the windows to 80 + n. Each screen is drawn over two
// random pictures, the one the other's complement: where the two differ the windows left the
// picture to show (between the title bars' checks), at the same places on both screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kolva/about_window.h"
#include "kolva/app.h"
#include "kolva/main_loop.h"
#include "kolva/main_window.h"
#include "machine/host/hue98_driver.h"
#include "pc98/graphics.h"
#include "quiet_machine.h"
#include "scratch_dir.h"
#include "screens.h"
#include "tests/support/test_front_end.h"

namespace kolva {
namespace {

using machine::ScreenMode;
using Numbers = std::vector<int>;

constexpr int interface_row_first = 80;

// A random picture, or its complement, which differs from it at every pixel.
Numbers random_numbers(int modulo, bool complement) {
    Numbers n(machine::packed_bytes);
    uint32_t seed = 77;
    for (int& v : n) {
        seed = seed * 1103515245u + 12345u;
        v = int(seed >> 16) % modulo;
        if (complement) v = modulo - 1 - v;
    }
    return n;
}

machine::Hue98 driver_for(ScreenMode screen) {
    machine::Hue98 driver;
    driver.palette = machine::digital_colors;
    if (screen == ScreenMode::colours256) {
        driver.palette256.emplace();
        driver.palette256->fill(machine::PaletteEntry256{0, 0, 255});
        for (int i = 0; i < 16; ++i)
            (*driver.palette256)[std::size_t(interface_row_first + i)] =
                machine::to_8bit(machine::digital_colors[std::size_t(i)]);
    }
    return driver;
}

// An editor over its picture on one screen, run turn by turn.
struct Editor {
    Editor(ScreenMode screen, bool complement, const std::string& colour_file)
        : picture(random_numbers(screen == ScreenMode::colours256 ? 256 : 16, complement)) {
        auto owned = std::make_unique<machine::TestFrontEnd>();
        front_end = owned.get();
        machine.set_front_end(std::move(owned));
        test_support::show_screen(machine, screen);
        test_support::put_colour_numbers(machine, picture);
        std::string error;
        app.palette.resident = machine::install_hue98(machine, driver_for(screen), error);
        display = zet::ZetOpen(app.zet, nullptr);
        app.options.color_file = colour_file.c_str();
        EXPECT_EQ(start_main_loop(app), 0);
        turns(3);
    }
    ~Editor() {
        loop.no_save = true;
        end_main_loop(app, loop);
        zet::ZetClose(app.zet, display);
    }
    static machine::Config config() {
        machine::Config c = test_support::quiet_config();
        c.pointing_device = true;
        return c;
    }
    void turns(int n) {
        for (int i = 0; i < n && !loop.quit; ++i) run_turn(app, loop);
    }
    void toggle(int16_t button) {
        app.view.buttons.state[std::size_t(button)] ^= 1;
        turns(6);
    }
    // The moving block's outline over four columns of the grid, its top edge across the
    // header's face: drawn or taken off.
    void outline(bool shown) {
        const ScreenPos p = app.settings.main_pos;
        app.selection.dragging = shown;
        app.selection.drag_box = {int16_t(p.x + grid_x + 3 * cell_pitch_x), int16_t(p.y + 40),
                                  4 * cell_pitch_x, int16_t(grid_y - 40 + 3 * cell_pitch_y)};
        app.editor.previous_cell = app.editor.current_cell;
        refresh_main_window(app);
    }
    Numbers screen() {
        app.display.cursor_hide();
        Numbers n = test_support::colour_numbers(machine);
        app.display.cursor_show();
        return n;
    }

    Numbers picture;
    machine::Machine machine{config()};
    machine::TestFrontEnd* front_end = nullptr;
    App app{machine};
    zet::ZetDisplay* display = nullptr;
    LoopState loop;
};

struct Rect {
    int x, y, width, height;
    bool contains(int px, int py) const {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
};

// The frames on the screen, bottom up.
std::vector<Rect> frames(const zet::Zet& z) {
    std::vector<Rect> out;
    for (int16_t w : z.stacking) {
        if (w <= 0) continue;
        const zet::Window& win = z.windows[std::size_t(w)];
        if (win.frame) out.push_back({win.x, win.y, win.width, win.height});
    }
    return out;
}

class WindowsOnBothScreens : public ::testing::Test {
  protected:
    void SetUp() override { scratch.enter(); }
    test_support::ScratchDir scratch{"kolva_both_screens"};
    std::string colour_file = scratch.path("colours.kcf");
};

// Opens the about window and the file selector and draws the outline in each editor in step.
// The about window says how much far memory is free, which the larger saved areas of the
// 256-colour screen leave less of: the others give their surplus away, and it is drawn again.
void open_windows(const std::vector<Editor*>& editors) {
    for (Editor* e : editors) e->toggle(button_about);
    uint32_t least = UINT32_MAX;
    for (Editor* e : editors) least = std::min(least, e->machine.farcoreleft());
    for (Editor* e : editors) {
        const uint32_t surplus = e->machine.farcoreleft() - least;
        if (surplus > 0) {
            ASSERT_FALSE(e->machine.farmalloc(surplus - 16).is_null());
        }
        ASSERT_EQ(e->machine.farcoreleft(), least);
        draw_about(e->app.about, app_labels(e->app), e->machine);
    }
    for (Editor* e : editors) e->toggle(button_files);
    for (Editor* e : editors) e->outline(true);
}

TEST_F(WindowsOnBothScreens, HaveTheSameShapesAtTheSamePlacesUnderOneMappingOfColours) {
    Editor e16(ScreenMode::colours16, false, colour_file);
    Editor o16(ScreenMode::colours16, true, colour_file);
    Editor e256(ScreenMode::colours256, false, colour_file);
    Editor o256(ScreenMode::colours256, true, colour_file);
    ASSERT_EQ(e256.app.display.screen(), ScreenMode::colours256);
    const Numbers main16 = e16.screen(), main256 = e256.screen();
    open_windows({&e16, &o16, &e256, &o256});
    ASSERT_NE(e16.app.about.about_window, 0);
    ASSERT_NE(e16.app.files.files_window, 0);
    ASSERT_TRUE(e16.app.view.outline.drawn);

    const Numbers s16 = e16.screen(), s256 = e256.screen();
    const Numbers other16 = o16.screen(), other256 = o256.screen();
    const std::vector<Rect> windows = frames(e16.app.zet);
    ASSERT_EQ(windows.size(), 3u);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const std::vector<Rect> w256 = frames(e256.app.zet);
        EXPECT_EQ(w256[i].x, windows[i].x);
        EXPECT_EQ(w256[i].y, windows[i].y);
        EXPECT_EQ(w256[i].width, windows[i].width);
        EXPECT_EQ(w256[i].height, windows[i].height);
    }
    // The cells' insides show the bank's colours, which are not the interface's, and the level
    // bars the current row's levels, which row 0 reads from each screen's own palette: left out
    // where no window above the main window covers them (its title bar's checks let them show).
    const ScreenPos p = e16.app.settings.main_pos;
    auto inside_a_cell = [&](int x, int y) {
        const int gx = x - (p.x + grid_x), gy = y - (p.y + grid_y);
        const int by = y - (p.y + bars_y);
        if (gx >= 0 && gx < palette_entries * cell_pitch_x && by >= 0 && by < bars_height) {
            for (std::size_t i = 1; i < windows.size(); ++i)
                if (windows[i].contains(x, y)) return false;
            return true;
        }
        if (gx < 0 || gy < 0 || gx >= palette_entries * cell_pitch_x ||
            gy >= e16.app.palette.row_count * cell_pitch_y)
            return false;
        const int cx = gx % cell_pitch_x, cy = gy % cell_pitch_y;
        if (cx < 1 || cx > 10 || cy < 1 || cy > 10) return false;
        for (std::size_t i = 1; i < windows.size(); ++i)
            if (windows[i].contains(x, y) && y > windows[i].y + zet::title_bar_height) return false;
        return true;
    };

    std::map<int, int> mapping;
    int conflicts = 0, outside_changed = 0, shapes_differ = 0, picture_shows = 0;
    for (int y = 0; y < machine::screen_height; ++y) {
        for (int x = 0; x < machine::screen_width; ++x) {
            const std::size_t i = std::size_t(y) * machine::screen_width + std::size_t(x);
            bool in_window = false;
            for (const Rect& r : windows) in_window |= r.contains(x, y);
            if (!in_window) {
                outside_changed += s16[i] != e16.picture[i] || s256[i] != e256.picture[i];
                continue;
            }
            if (inside_a_cell(x, y)) continue;
            const bool shows16 = s16[i] != other16[i], shows256 = s256[i] != other256[i];
            if (shows16 != shows256 && ++shapes_differ <= 5)
                ADD_FAILURE() << "(" << x << ", " << y << ") shows the picture on one screen only";
            picture_shows += shows16;
            if (shows16 || shows256) continue;
            const auto [at, added] = mapping.emplace(s16[i], s256[i]);
            if (!added && at->second != s256[i] && ++conflicts <= 5)
                ADD_FAILURE() << "(" << x << ", " << y << "): 16-colour " << s16[i] << " is "
                              << s256[i] << " here but " << at->second << " elsewhere";
        }
    }
    EXPECT_EQ(conflicts, 0);
    EXPECT_EQ(shapes_differ, 0);
    EXPECT_GT(picture_shows, 0) << "the title bars' checks let the picture show";
    EXPECT_EQ(outside_changed, 0) << "the windows drew outside their frames";
    for (const auto& [from, to] : mapping) EXPECT_EQ(to, interface_row_first + from) << from;
    const pc98::UiColors& u16 = e16.app.display.colors;
    const pc98::UiColors& u256 = e256.app.display.colors;
    EXPECT_EQ(mapping[u16.window_color_index], u256.window_color_index);
    EXPECT_EQ(mapping[u16.window_color2_index], u256.window_color2_index);
    EXPECT_EQ(mapping[u16.font_color_index], u256.font_color_index);
    EXPECT_EQ(mapping[u16.font_color2_index], u256.font_color2_index);
    // The outline over the face shows its XOR partner, in the same row of 16 entries.
    const int face_partner = pc98::xor_color(u16.window_color_index);
    ASSERT_EQ(mapping.count(face_partner), 1u);
    EXPECT_EQ(mapping[face_partner], pc98::xor_color(u256.window_color_index));

    // The outline taken off and the windows closed, each screen is as the main window left it.
    for (Editor* e : {&e16, &o16, &e256, &o256}) {
        e->outline(false);
        e->toggle(button_files);
        e->toggle(button_about);
        EXPECT_EQ(e->app.about.about_window, 0);
        EXPECT_EQ(e->app.files.files_window, 0);
        EXPECT_EQ(e->machine.bracket_violations(), 0u);
        EXPECT_EQ(e->machine.unmapped_memory_accesses(), 0u);
    }
    EXPECT_EQ(e16.screen(), main16);
    EXPECT_EQ(e256.screen(), main256);
}

}  // namespace
}  // namespace kolva
