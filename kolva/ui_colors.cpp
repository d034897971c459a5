// The interface colours matched to the driver's palette: its 16 entries on the 16-colour screen,
// its 256 on the 256-colour screen.
#include <cstdlib>
#include <span>

#include "kolva/app.h"
#include "kolva/main_window.h"
#include "machine/host/hue98_driver.h"
#include "pc98/graphics.h"

namespace kolva {
namespace {

using machine::PaletteEntry;
using machine::PaletteEntry256;

template <class Entry>
int level_sum(const Entry& a, const Entry& b) {
    return std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue);
}

template <class Entry>
int luminance(const Entry& c) {
    return 3 * c.red + 6 * c.green + c.blue;
}

// A settings colour at a palette's levels. The distances of 8-bit levels are those of 4-bit
// ones times 17, and so are the bounds: a palette of 4-bit colours shown at 8 bits gives the
// same matches at both.
template <class Entry>
constexpr int level_scale = Entry::top == PaletteEntry::top ? 1 : 255 / PaletteEntry::top;
template <class Entry>
Entry at_levels_of(const PaletteEntry& e) {
    if constexpr (level_scale<Entry> == 1)
        return e;
    else
        return machine::to_8bit(e);
}

// The lowest-numbered entry of the smallest distance below `start`.
template <class Entry, class Distance>
int16_t nearest(std::span<const Entry> palette, const PaletteEntry& settings_color, int start,
                Distance distance) {
    const Entry target = at_levels_of<Entry>(settings_color);
    int best = start * level_scale<Entry>;
    int16_t index = 0;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        int d = distance(palette[i], target);
        if (d < best) {
            best = d;
            index = int16_t(i);
        }
    }
    return index;
}

template <class Entry>
int16_t plain(std::span<const Entry> palette, const PaletteEntry& target) {
    return nearest(palette, target, 46, level_sum<Entry>);
}

template <class Entry>
int16_t weighted(std::span<const Entry> palette, const PaletteEntry& target) {
    return nearest(palette, target, 331, [](const Entry& e, const Entry& t) {
        return 4 * level_sum(e, t) + std::abs(luminance(e) - luminance(t));
    });
}

bool set_index(int16_t& index, int16_t value) {
    if (index == value) return false;
    index = value;
    return true;
}

// The pressed face is the window colour's XOR partner, as the moving outline shows it.
template <class Entry>
UiColorChange match(pc98::UiColors& c, const Settings& s, int16_t color_mode,
                    std::span<const Entry> palette) {
    UiColorChange changed;
    if (color_mode == 1) {
        int16_t n = plain(palette, s.WindowColor);
        if (c.window_color_index == n && c.window_color2_index == pc98::xor_color(n))
            return changed;
        c.window_color_index = n;
        c.window_color2_index = pc98::xor_color(n);
        changed.window = true;
    } else if (color_mode == 2) {
        // Every index takes its match, also after another one changed.
        changed.font |= set_index(c.font_color_index, weighted(palette, s.FontColor));
        changed.font |= set_index(c.font_color2_index, weighted(palette, s.FontColor2));
        changed.window |= set_index(c.window_color_index, weighted(palette, s.WindowColor));
        changed.window |= set_index(c.window_color2_index, weighted(palette, s.WindowColor2));
    }
    return changed;
}

}  // namespace

int16_t nearest_plain(const machine::Palette16& palette, const PaletteEntry& target) {
    return plain(std::span<const PaletteEntry>(palette), target);
}

int16_t nearest_weighted(const machine::Palette16& palette, const PaletteEntry& target) {
    return weighted(std::span<const PaletteEntry>(palette), target);
}

UiColorChange match_ui_colors(pc98::UiColors& c, const Settings& s, int16_t color_mode,
                              const machine::Palette16& palette) {
    return match(c, s, color_mode, std::span<const PaletteEntry>(palette));
}

UiColorChange match_ui_colors(pc98::UiColors& c, const Settings& s, int16_t color_mode,
                              const machine::Palette256& palette) {
    return match(c, s, color_mode, std::span<const PaletteEntry256>(palette));
}

// A driver of the 16-colour form on the 256-colour screen offers its 16 entries, as on the
// other screen.
UiColorChange choose_ui_colors(App& app) {
    pc98::UiColors& colors = app.display.colors;
    const int16_t mode = app.options.color_mode;
    UiColorChange changed;
    const machine::Hue98 driver = machine::read_hue98(app.machine, app.palette.resident);
    if (app.display.screen() == machine::ScreenMode::colours256 && driver.palette256)
        changed = match_ui_colors(colors, app.settings, mode, *driver.palette256);
    else
        changed = match_ui_colors(colors, app.settings, mode, driver.palette);
    if (changed.any()) {
        free_ui_contexts(app.zet, app.view);
        create_ui_contexts(app.zet, app.view);
    }
    return changed;
}

}  // namespace kolva
