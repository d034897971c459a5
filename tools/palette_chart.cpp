/*
 * Paints a whole screen of colour numbers from a file's palettes. ChartLayout first settles the
 * sizes and how many bands fit, chart_colours picks the two colours for the background and the
 * line work, and draw_chart then paints band by band through fill and draw_number. Neither helper
 * clips, so the layout has to keep the drawing inside the pixel buffer.
 */
#include "tools/palette_chart.h"

#include <algorithm>
#include <string>

#include "machine/chips/screen.h"
#include "pc98/fonts.h"

namespace tools {
namespace {

// Brightness in thousandths, so whole numbers do: full green gives 149685, full red 76245, full
// blue 29070.
int luminance(const machine::PaletteEntry256& c) {
    return 299 * c.red + 587 * c.green + 114 * c.blue;
}

// The darkest and the lightest colour of the first palette, the lower number of equals.
struct ChartColours {
    uint8_t background = 0, ink = 0;
};

ChartColours chart_colours(const KcfPalettes& palettes) {
    const FilePalette& first = palettes.sets.front();
    // These stand when palette 0 has no present entry: numbers 0 and 15 for 16 colours.
    ChartColours chosen{0, uint8_t(palettes.colours - 1)};
    int darkest = -1, lightest = -1;
    for (int i = 0; i < palettes.colours; ++i) {
        if (!first.present256[std::size_t(i)]) continue;
        const int l = luminance(first.levels256[std::size_t(i)]);
        // -1 means none yet; the strict comparisons let an earlier entry keep its place among
        // equals.
        if (darkest < 0 || l < darkest) darkest = l, chosen.background = uint8_t(i);
        if (lightest < 0 || l > lightest) lightest = l, chosen.ink = uint8_t(i);
    }
    return chosen;
}

void fill(Picture& screen, int x, int y, int width, int height, uint8_t colour) {
    for (int row = y; row < y + height; ++row)
        std::fill_n(screen.pixels.begin() + std::ptrdiff_t(row) * screen.width + x, width, colour);
}

// The number in the text font, its glyphs' tops at `top`.
void draw_number(Picture& screen, int x, int top, int number, uint8_t ink) {
    const auto glyphs = pc98::text_font_art();
    for (const char c : std::to_string(number)) {
        // The glyphs start at the space, 0x20, so '0' (0x30) is glyph 16.
        const pc98::GlyphArt& glyph = glyphs[std::size_t(c - 0x20)];
        const int glyph_top = top + 8 - glyph.y_origin;  // the font's baseline is its row 8
        for (int gy = 0; gy < glyph.height; ++gy)
            for (int gx = 0; gx < glyph.width; ++gx)
                if (glyph.rows[gy * glyph.width + gx] == '#')
                    screen.pixels[std::size_t(glyph_top + gy) * screen.width + x + gx] = ink;
        x += glyph.width;
    }
}

}  // namespace

// With 16 colours a band is one row of 20 and starts at 8 + 24 * band, so on 400 rows band 15 ends
// at 388 and a further one would end at 412. With 256 colours a band is 192 high and the second
// ends at 396. band_top can be used in the body because pitch and rows are already set.
ChartLayout::ChartLayout(const KcfPalettes& palettes)
    : pitch(palettes.colours > 16 ? 12 : 20), rows((palettes.colours + 15) / 16), bands(0) {
    while (bands < int(palettes.sets.size()) &&
           band_top(bands) + rows * pitch <= machine::screen_height)
        ++bands;
}

Picture draw_chart(const KcfPalettes& palettes) {
    const ChartLayout layout(palettes);
    const ChartColours colours = chart_colours(palettes);
    Picture screen;
    screen.width = machine::screen_width;
    screen.height = machine::screen_height;
    screen.pixels.assign(std::size_t(screen.width) * screen.height, colours.background);
    const int side = layout.swatch();
    for (int band = 0; band < layout.bands; ++band) {
        const FilePalette& set = palettes.sets[std::size_t(band)];
        const int top = layout.band_top(band);
        draw_number(screen, ChartLayout::left, top + (layout.pitch - 9) / 2, band, colours.ink);
        for (int e = 0; e < palettes.colours; ++e) {
            // Entry 37 at a pitch of 12 goes to column 5, row 2: x = 32 + 60 = 92, y = top + 24.
            const int x = ChartLayout::swatches_left + e % 16 * layout.pitch;
            const int y = top + e / 16 * layout.pitch;
            // The full square goes first; the smaller one painted over it leaves the one-pixel
            // frame.
            fill(screen, x, y, side, side, colours.ink);
            if (set.present256[std::size_t(e)]) {
                fill(screen, x + 1, y + 1, side - 2, side - 2, uint8_t(e));
            } else {
                fill(screen, x + 1, y + 1, side - 2, side - 2, colours.background);
                fill(screen, x + side / 2 - 1, y + side / 2 - 1, 2, 2, colours.ink);
            }
        }
    }
    const FilePalette& first = palettes.sets.front();
    screen.screen = first.screen;
    for (int i = 0; i < palettes.colours; ++i)
        if (first.present256[std::size_t(i)])
            screen.palette256[std::size_t(i)] = first.levels256[std::size_t(i)];
    for (int i = 0; i < 16; ++i)
        if (first.present[std::size_t(i)])
            screen.palette[std::size_t(i)] = first.levels[std::size_t(i)];
    return screen;
}

}  // namespace tools
