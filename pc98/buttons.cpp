/*
 * Draws icons and the buttons around them in the colours held in `colors`, the pressed look being
 * the raised drawing run with its light and dark colours exchanged.
 */
#include <utility>

#include "pc98/display.h"

namespace pc98 {

void Display::draw_icon(int16_t x, int16_t y, int16_t icon) {
    const Glyph* g = glyph(icon_font, icon);
    if (!g) return;
    put_bitmap(x, y, g->width, g->height, g->bits);
}

void Display::draw_icon_shadowed(int16_t x, int16_t y, int16_t icon) {
    if (!glyph(icon_font, icon)) return;
    if (colors.font_color2_index >= 0) {
        graphics.bitmap_color = colors.font_color2_index;
        draw_icon(int16_t(x + 1), int16_t(y + 1), icon);
    }
    // Drawn after the shadow so that the icon covers it where the two overlap.
    graphics.bitmap_color = colors.font_color_index;
    draw_icon(x, y, icon);
}

void Display::draw_button(int16_t x, int16_t y, int16_t icon) {
    // One pixel of bevel on each side: a 16 x 12 icon gets an 18 x 14 box.
    panel_box(x, y, int16_t(icon_width(icon) + 2), int16_t(icon_height(icon) + 2),
              colors.window_color_index, colors.font_color2_index, colors.font_color_index);
    draw_icon_shadowed(int16_t(x + 1), int16_t(y + 1), icon);
}

void Display::draw_button_pressed(int16_t x, int16_t y, int16_t icon) {
    swap_ui_colors();
    draw_button(x, y, icon);
    // The exchange is its own inverse; without this second call, later drawing would stay in the
    // swapped colours.
    swap_ui_colors();
}

void Display::draw_button_state(int16_t x, int16_t y, int16_t icon, int16_t pressed) {
    if (pressed != 0) {
        draw_button_pressed(x, y, icon);
    } else {
        draw_button(x, y, icon);
    }
}

void Display::swap_ui_colors() {
    std::swap(colors.font_color_index, colors.font_color2_index);
    std::swap(colors.window_color_index, colors.window_color2_index);
}

}  // namespace pc98
