// The two bitmap fonts: glyph records, the per-display copy of their bitmaps, the interface
// colours.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace pc98 {

// Font numbers taken by the text routines.
constexpr int16_t text_font = 0;
constexpr int16_t icon_font = 1;
constexpr int max_glyphs = 128;

struct Glyph {
    uint8_t width = 0;  // also the advance of a text glyph; 0 ends a font
    uint8_t height = 0;
    uint8_t x_origin = 0;
    uint8_t y_origin = 0;     // the baseline row in the text font
    uint8_t* bits = nullptr;  // height rows of (width + 7) / 8 bytes
};

// A glyph as the font sources draw it: `rows` holds height rows of width characters each,
// top row first, '#' for ink and '.' for none.
struct GlyphArt {
    uint8_t width;
    uint8_t height;
    uint8_t x_origin;
    uint8_t y_origin;
    const char* rows;
};

std::span<const GlyphArt> text_font_art();  // 96 glyphs, characters 0x20 to 0x7f
std::span<const GlyphArt> icon_font_art();  // 14 icons

// Palette indices with which all windows draw; negative leaves that part of a drawing out.
struct UiColors {
    int16_t window_color_index = 7;   // window face
    int16_t window_color2_index = 8;  // face of a pressed button
    int16_t font_color_index = 0;     // text and dark edges
    int16_t font_color2_index = 15;   // text shadow and light edges
};

// One display's fonts. The bitmaps are stored with the leftmost pixel in the least significant
// bit, as X bitmaps are, until init_fonts reverses them in place.
// Not copyable: the records point into the bitmaps.
struct FontState {
    FontState() = default;
    FontState(const FontState&) = delete;
    FontState& operator=(const FontState&) = delete;

    std::array<std::vector<uint8_t>, 2> bitmaps;  // the bytes of all glyphs of a font
    std::array<std::vector<Glyph>, 2> fonts;      // records into `bitmaps`, ended by width 0
    std::array<int16_t, 2> glyph_count{0, 0};     // 0 until init_fonts has run
};

// Fills `state` with both fonts from their sources, bitmaps in X bitmap order, counts 0.
void load_font_art(FontState& state);

}  // namespace pc98
