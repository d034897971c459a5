/*
 * Draws characters and strings as bitmaps in whatever colour graphics.bitmap_color holds, and
 * labels in colours that draw_label puts there itself.
 */
#include "pc98/display.h"

namespace pc98 {

int16_t Display::draw_char(int16_t font, int16_t x, int16_t y, int16_t c) {
    if (c < 0x20) return 0;
    const Glyph* g = glyph(font, c - 0x20);
    if (!g) return 0;
    put_bitmap(x, y, g->width, g->height, g->bits);
    return g->width;
}

void Display::draw_text(int16_t font, int16_t x, int16_t y, const char* s) {
    for (; s && *s; ++s) {
        x = int16_t(x + draw_char(font, x, y, int16_t(static_cast<signed char>(*s))));
    }
}

void Display::draw_label(int16_t font, int16_t x, int16_t y, const char* s) {
    if (colors.window_color_index >= 0) {
        // One more pixel each way makes room for the shadow, which lies one right and one down.
        fill_box(x, y, int16_t(text_width(font, s) + 1), int16_t(text_height(font, s) + 1),
                 colors.window_color_index);
    }
    if (colors.font_color2_index >= 0) {
        graphics.bitmap_color = colors.font_color2_index;
        draw_text(font, int16_t(x + 1), int16_t(y + 1), s);
    }
    // The text goes over its shadow, and its colour stays in bitmap_color afterwards.
    graphics.bitmap_color = colors.font_color_index;
    draw_text(font, x, y, s);
}

}  // namespace pc98
