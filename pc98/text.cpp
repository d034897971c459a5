#include <algorithm>

#include "pc98/display.h"

namespace pc98 {

namespace {

constexpr int bytes_per_row = 80;

// Byte `i` of a glyph's row shifted right by `shift` pixels: the row's bytes reach one further.
uint8_t shifted_byte(const uint8_t* row, int row_bytes, int shift, int i) {
    if (shift == 0) return row[i];
    const int high = i < row_bytes ? row[i] >> shift : 0;
    const int low = i > 0 ? row[i - 1] << (8 - shift) : 0;
    return uint8_t(high | low);
}

}  // namespace

int16_t Display::draw_char(int16_t font, int16_t x, int16_t y, int16_t c) {
    if (c < 0x20) return 0;
    const Glyph* g = glyph(font, c - 0x20);
    if (!g) return 0;
    put_bitmap(x, y, g->width, g->height, g->bits);
    return g->width;
}

// Inside the drawing bracket every glyph of a line is one read-modify-write of the same tiles,
// so the masks of all of them are gathered per screen row and each row is written once: the
// planes end as they would glyph by glyph. Outside it each write counts and the GRCG may be
// off, so there the glyphs go one at a time.
void Display::draw_text(int16_t font, int16_t x, int16_t y, const char* s) {
    if (!graphics.grcg_on || mouse_.cursor_shown) {
        for (; s && *s; ++s) {
            x = int16_t(x + draw_char(font, x, y, int16_t(static_cast<signed char>(*s))));
        }
        return;
    }
    const int first_row = std::max(0, -int(y));  // of the glyphs' rows, the first on screen
    const int row_limit = machine::screen_height - y;
    text_masks_.clear();
    int rows = 0;
    int low = bytes_per_row, high = 0;  // the columns written, high one past the last
    bool any = false;
    const Glyph* const glyphs = glyph(font, 0);  // the font's first glyph, null outside it
    const int count = glyphs ? font_state.glyph_count[font] : 0;
    for (; s && *s; ++s) {
        const int index = static_cast<signed char>(*s) - 0x20;
        if (index < 0 || index >= count) continue;
        const Glyph* g = glyphs + index;
        any = true;
        const int first_column = x >> 3, shift = x & 7;
        x = int16_t(x + g->width);
        const int row_bytes = (g->width + 7) >> 3;
        const int out_bytes = shift == 0 ? row_bytes : row_bytes + 1;
        // The glyph's bytes that land on the screen's columns.
        const int begin = std::max(0, -first_column);
        const int end = std::min(out_bytes, bytes_per_row - first_column);
        const int glyph_rows = std::min<int>(g->height, row_limit);
        if (!g->bits || begin >= end || glyph_rows <= first_row) continue;
        if (glyph_rows - first_row > rows) {
            rows = glyph_rows - first_row;
            text_masks_.resize(std::size_t(rows) * bytes_per_row);
        }
        low = std::min(low, first_column + begin);
        high = std::max(high, first_column + end);
        if (row_bytes == 1 && begin == 0 && end == out_bytes) {
            // A glyph of one byte a row, all on the screen's columns: the common case.
            uint8_t* masks = text_masks_.data() + first_column;
            for (int r = first_row; r < glyph_rows; ++r) {
                const unsigned v = unsigned(g->bits[r]) << 8 >> shift;
                uint8_t* at = masks + std::size_t(r - first_row) * bytes_per_row;
                at[0] |= uint8_t(v >> 8);
                if (shift != 0) at[1] |= uint8_t(v);
            }
            continue;
        }
        for (int r = first_row; r < glyph_rows; ++r) {
            const uint8_t* row = g->bits + r * row_bytes;
            uint8_t* at = text_masks_.data() + std::size_t(r - first_row) * bytes_per_row;
            for (int i = begin; i < end; ++i)
                at[first_column + i] |= shifted_byte(row, row_bytes, shift, i);
        }
    }
    if (!any) return;
    set_tile_color(graphics.bitmap_color);
    for (int r = 0; r < rows && low < high; ++r) {
        const int screen_row = y + first_row + r;
        machine_.grcg_write_row(uint16_t(screen_row * bytes_per_row + low),
                                &text_masks_[std::size_t(r) * bytes_per_row + low],
                                uint16_t(high - low));
    }
}

void Display::draw_label(int16_t font, int16_t x, int16_t y, const char* s) {
    if (colors.window_color_index >= 0) {
        fill_box(x, y, int16_t(text_width(font, s) + 1), int16_t(text_height(font, s) + 1),
                 colors.window_color_index);
    }
    if (colors.font_color2_index >= 0) {
        graphics.bitmap_color = colors.font_color2_index;
        draw_text(font, int16_t(x + 1), int16_t(y + 1), s);
    }
    graphics.bitmap_color = colors.font_color_index;
    draw_text(font, x, y, s);
}

}  // namespace pc98
