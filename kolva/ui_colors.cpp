// The interface colours matched to the driver's palette.
#include <cstdlib>

#include "kolva/app.h"
#include "kolva/main_window.h"

namespace kolva {
namespace {

int level_sum(const machine::PaletteEntry& a, const machine::PaletteEntry& b) {
    return std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue);
}

int luminance(const machine::PaletteEntry& c) {
    return 3 * c.red + 6 * c.green + c.blue;
}

// The lowest-numbered entry of the smallest distance below `start`.
template <class Distance>
int16_t nearest(const machine::Palette16& palette, const machine::PaletteEntry& target, int start,
                Distance distance) {
    int best = start;
    int16_t index = 0;
    for (int16_t i = 0; i < palette_entries; ++i) {
        int d = distance(palette[i], target);
        if (d < best) {
            best = d;
            index = i;
        }
    }
    return index;
}

bool set_index(int16_t& index, int16_t value) {
    if (index == value) return false;
    index = value;
    return true;
}

}  // namespace

int16_t nearest_plain(const machine::Palette16& palette, const machine::PaletteEntry& target) {
    return nearest(palette, target, 46, level_sum);
}

int16_t nearest_weighted(const machine::Palette16& palette, const machine::PaletteEntry& target) {
    return nearest(palette, target, 331,
                   [](const machine::PaletteEntry& e, const machine::PaletteEntry& t) {
                       return 4 * level_sum(e, t) + std::abs(luminance(e) - luminance(t));
                   });
}

UiColorChange match_ui_colors(pc98::UiColors& c, const Settings& s, int16_t color_mode,
                              const machine::Palette16& palette) {
    UiColorChange changed;
    if (color_mode == 1) {
        int16_t n = nearest_plain(palette, s.WindowColor);
        if (c.window_color_index == n && c.window_color2_index == 15 - n) return changed;
        set_window_colors(c, n);
        changed.window = true;
    } else if (color_mode == 2) {
        // Every index takes its match, also after another one changed.
        changed.font |= set_index(c.font_color_index, nearest_weighted(palette, s.FontColor));
        changed.font |= set_index(c.font_color2_index, nearest_weighted(palette, s.FontColor2));
        changed.window |= set_index(c.window_color_index, nearest_weighted(palette, s.WindowColor));
        changed.window |=
            set_index(c.window_color2_index, nearest_weighted(palette, s.WindowColor2));
    }
    return changed;
}

UiColorChange choose_ui_colors(App& app) {
    const UiColorChange changed = match_ui_colors(
        app.display.colors, app.settings, app.options.color_mode, app.palette.resident_palette());
    if (changed.any()) {
        free_ui_contexts(app.zet, app.view);
        create_ui_contexts(app.zet, app.view);
    }
    return changed;
}

}  // namespace kolva
