// The interface colours matched to the driver's palette: its 16 entries on the 16-colour screen;
// on the 256-colour screen one row of 16 of its 256 entries, the row whose matches lie nearest.
//
// A row of 16 entries on the 256-colour screen is what the whole palette is on the other: the
// XOR drawings pair its entries as they pair the 16 (pc98::xor_color flips the same four low
// bits), so with the interface colours in one row the windows and the moving outline show that
// row as they show the 16 entries, an entry n of it where the 16-colour screen shows entry n.
#include <array>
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

struct Match {
    int16_t index = 0;
    int distance = 0;
};

// The lowest-numbered entry of the smallest distance below `start`, else entry 0 at `start`.
template <class Entry, class Distance>
Match nearest(std::span<const Entry> palette, const PaletteEntry& settings_color, int start,
              Distance distance) {
    const Entry target = at_levels_of<Entry>(settings_color);
    Match best{0, start * level_scale<Entry>};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const int d = distance(palette[i], target);
        if (d < best.distance) best = {int16_t(i), d};
    }
    return best;
}

template <class Entry>
Match plain(std::span<const Entry> palette, const PaletteEntry& target) {
    return nearest(palette, target, 46, level_sum<Entry>);
}

template <class Entry>
Match weighted(std::span<const Entry> palette, const PaletteEntry& target) {
    return nearest(palette, target, 331, [](const Entry& e, const Entry& t) {
        return 4 * level_sum(e, t) + std::abs(luminance(e) - luminance(t));
    });
}

// The indices a colour mode gives within 16 entries, and how far they lie in all.
struct Choice {
    pc98::UiColors colors;
    int distance = 0;
};

template <class Entry>
Choice choose(pc98::UiColors c, const Settings& s, int16_t color_mode,
              std::span<const Entry> palette) {
    Choice choice{c};
    if (color_mode == 1) {
        const Match window = plain(palette, s.WindowColor);
        choice.colors.window_color_index = window.index;
        choice.colors.window_color2_index = pc98::xor_color(window.index);
        choice.distance = window.distance;
    } else if (color_mode == 2) {
        auto take = [&](int16_t& index, const PaletteEntry& target) {
            const Match m = weighted(palette, target);
            index = m.index;
            choice.distance += m.distance;
        };
        take(choice.colors.font_color_index, s.FontColor);
        take(choice.colors.font_color2_index, s.FontColor2);
        take(choice.colors.window_color_index, s.WindowColor);
        take(choice.colors.window_color2_index, s.WindowColor2);
    }
    return choice;
}

bool set_index(int16_t& index, int16_t value) {
    if (index == value) return false;
    index = value;
    return true;
}

// Every index takes its match, also after another one changed.
UiColorChange apply(pc98::UiColors& c, const pc98::UiColors& chosen) {
    UiColorChange changed;
    changed.font |= set_index(c.font_color_index, chosen.font_color_index);
    changed.font |= set_index(c.font_color2_index, chosen.font_color2_index);
    changed.window |= set_index(c.window_color_index, chosen.window_color_index);
    changed.window |= set_index(c.window_color2_index, chosen.window_color2_index);
    return changed;
}

}  // namespace

int16_t nearest_plain(const machine::Palette16& palette, const PaletteEntry& target) {
    return plain(std::span<const PaletteEntry>(palette), target).index;
}

int16_t nearest_weighted(const machine::Palette16& palette, const PaletteEntry& target) {
    return weighted(std::span<const PaletteEntry>(palette), target).index;
}

UiColorChange match_ui_colors(pc98::UiColors& c, const Settings& s, int16_t color_mode,
                              const machine::Palette16& palette) {
    return apply(c, choose(c, s, color_mode, std::span<const PaletteEntry>(palette)).colors);
}

UiColorChange match_ui_colors(pc98::UiColors& c, const Settings& s, int16_t color_mode,
                              const machine::Palette256& palette) {
    constexpr std::size_t row = machine::Palette16{}.size();
    Choice best;
    int16_t best_first = -1;
    for (std::size_t first = 0; first < palette.size(); first += row) {
        const Choice choice =
            choose(c, s, color_mode, std::span<const PaletteEntry256>(palette).subspan(first, row));
        if (best_first < 0 || choice.distance < best.distance) {
            best = choice;
            best_first = int16_t(first);
        }
    }
    for (int16_t* index : {&best.colors.window_color_index, &best.colors.window_color2_index,
                           &best.colors.font_color_index, &best.colors.font_color2_index})
        *index = int16_t(*index + best_first);
    return apply(c, best.colors);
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
