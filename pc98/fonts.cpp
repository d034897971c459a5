/*
 * Turns the character art of both fonts into packed bitmaps and measures text and icons.
 * load_font_art builds the bytes and records, and init_fonts then reverses the bits into the
 * planes' order and sets the glyph counts. Until that has run the counts are 0, so glyph finds
 * nothing and sizes come out as 0.
 */
#include "pc98/display.h"

namespace pc98 {

namespace {

uint8_t reverse_bits(uint8_t b) {
    // Swaps halves, then pairs, then neighbours: 0x01 becomes 0x10, then 0x40, then 0x80.
    b = uint8_t((b & 0xf0) >> 4 | (b & 0x0f) << 4);
    b = uint8_t((b & 0xcc) >> 2 | (b & 0x33) << 2);
    return uint8_t((b & 0xaa) >> 1 | (b & 0x55) << 1);
}

int bitmap_bytes(const Glyph& g) {
    return (g.width + 7) / 8 * g.height;
}

// Reverses the bit order of every bitmap byte in place; returns the number of glyphs.
int16_t prepare_font(std::vector<Glyph>& glyphs) {
    int16_t count = 0;
    for (Glyph& g : glyphs) {
        if (g.width == 0 || count == max_glyphs) break;
        for (int i = 0; i < bitmap_bytes(g); ++i) g.bits[i] = reverse_bits(g.bits[i]);
        ++count;
    }
    return count;
}

}  // namespace

void load_font_art(FontState& state) {
    for (int font : {text_font, icon_font}) {
        std::span<const GlyphArt> art = font == text_font ? text_font_art() : icon_font_art();
        std::size_t total = 0;
        for (const GlyphArt& g : art) total += std::size_t((g.width + 7) / 8) * g.height;
        std::vector<uint8_t>& bytes = state.bitmaps[font];
        // Sized in full before any record is made: the records keep pointers into this vector, and
        // growing it later could leave them dangling.
        bytes.assign(total, 0);
        std::vector<Glyph>& glyphs = state.fonts[font];
        glyphs.clear();
        std::size_t at = 0;
        for (const GlyphArt& g : art) {
            const int row_bytes = (g.width + 7) / 8;
            for (int row = 0; row < g.height; ++row) {
                for (int col = 0; col < g.width; ++col) {
                    if (g.rows[row * g.width + col] == '#') {
                        // Column 10 of a row lands in bit 2 of the row's second byte.
                        bytes[at + row * row_bytes + col / 8] |= uint8_t(1 << (col & 7));
                    }
                }
            }
            glyphs.push_back({g.width, g.height, g.x_origin, g.y_origin, bytes.data() + at});
            at += std::size_t(row_bytes) * g.height;
        }
        // The record of width 0 at which prepare_font stops.
        glyphs.push_back({});
        state.glyph_count[font] = 0;
    }
}

// Preparing reverses the bits in place, so a second call would undo the first: a font that is
// already prepared is left as it is.
int16_t Display::init_fonts(int16_t selector) {
    if (selector != 0) return -1;
    for (int font : {text_font, icon_font}) {
        if (font_state.glyph_count[font] != 0) continue;
        font_state.glyph_count[font] = prepare_font(font_state.fonts[font]);
    }
    return 0;
}

const Glyph* Display::glyph(int16_t font, int index) const {
    if (font != text_font && font != icon_font) return nullptr;
    if (index < 0 || index >= font_state.glyph_count[font]) return nullptr;
    return &font_state.fonts[font][index];
}

int16_t Display::text_width(int16_t font, const char* s) const {
    if (!s || !*s) return 0;
    int16_t w = 0;
    const auto first = int16_t(static_cast<signed char>(s[0]));
    if (first > 0x20) {
        // The loop takes every glyph's origin off its width; adding the first one back here leaves
        // that glyph its full width. Two glyphs of width 8 and origin 1 give 1 + 7 + 7 = 15.
        if (const Glyph* g = glyph(font, first - 0x20)) w = g->x_origin;
    }
    for (; *s; ++s) {
        const auto c = int16_t(static_cast<signed char>(*s));
        // Bytes from 0x80 up are negative as signed char, so they are skipped along with the
        // control characters.
        if (c < 0x20) continue;
        if (const Glyph* g = glyph(font, c - 0x20)) w = int16_t(w + g->width - g->x_origin);
    }
    return w;
}

int16_t Display::text_height(int16_t font, const char* s) const {
    int16_t ascent = 0;
    int16_t descent = 0;
    for (; s && *s; ++s) {
        const auto c = int16_t(static_cast<signed char>(*s));
        if (c < 0x20) continue;
        if (const Glyph* g = glyph(font, c - 0x20)) {
            ascent = std::max<int16_t>(ascent, g->y_origin);
            // The two maxima may come from different glyphs: 10 rows with baseline 8 and 12 rows
            // with baseline 7 give 8 + 5 = 13.
            descent = std::max<int16_t>(descent, int16_t(g->height - g->y_origin));
        }
    }
    return int16_t(ascent + descent);
}

int16_t Display::icon_width(int16_t icon) const {
    const Glyph* g = glyph(icon_font, icon);
    return g ? g->width : 0;
}

int16_t Display::icon_height(int16_t icon) const {
    const Glyph* g = glyph(icon_font, icon);
    return g ? g->height : 0;
}

}  // namespace pc98
