// Draws every glyph, every icon, raised and pressed buttons and the drawing primitives onto a
// fresh machine and writes the screen as a PNG, so that a person can look at the fonts.
// Usage: pc98_snapshot_sheet OUTPUT.png
#include <cstdio>
#include <string>

#include "machine/host/machine.h"
#include "machine/host/palette_ports.h"
#include "pc98/display.h"
#include "quiet_machine.h"

namespace {

constexpr int16_t face = 7;
constexpr int16_t ink = 0;

// A glyph's picture with every pixel as a scale x scale square.
void draw_magnified(pc98::Display& d, int x, int y, const pc98::GlyphArt& g, int scale) {
    for (int row = 0; row < g.height; ++row) {
        for (int col = 0; col < g.width; ++col) {
            // The rows of the picture are stored one after another without separators, so pixel
            // (col, row) is at row * width + col.
            if (g.rows[row * g.width + col] != '#') continue;
            d.fill_box(int16_t(x + col * scale), int16_t(y + row * scale), int16_t(scale),
                       int16_t(scale), ink);
        }
    }
}

void draw_text_sheet(pc98::Display& d) {
    d.graphics.bitmap_color = ink;
    int16_t x = 4;
    // draw_char returns how far to move on, so each glyph is placed directly after the one before
    // it.
    for (int c = 0x20; c < 0x80; ++c)
        x = int16_t(x + d.draw_char(pc98::text_font, x, 3, int16_t(c)));
    d.draw_text(pc98::text_font, 4, 16, "The quick brown fox jumps over the lazy dog. 0123456789");
    d.draw_label(pc98::text_font, 360, 16, "Load all");
    d.draw_label(pc98::text_font, 410, 16, "KISS/GS");
    d.draw_label(pc98::text_font, 460, 16, "kolvatemp.kcf");
    const auto art = pc98::text_font_art();
    for (std::size_t k = 0; k < art.size(); ++k) {
        // Sixteen glyphs to a row in cells of 34 by 36 pixels: glyph 17 lands in column 1 of row
        // 1, at (38, 68).
        const int cell_x = 4 + int(k % 16) * 34;
        const int cell_y = 32 + int(k / 16) * 36;
        // The backdrop spans the glyph's full width, so blank columns at its sides can be seen
        // too.
        d.fill_box(int16_t(cell_x), int16_t(cell_y), int16_t(art[k].width * 3), 33, 15);
        draw_magnified(d, cell_x, cell_y, art[k], 3);
    }
}

void draw_icon_sheet(pc98::Display& d) {
    const auto art = pc98::icon_font_art();
    for (int16_t i = 0; i < int16_t(art.size()); ++i) {
        const int x = 4 + i * 40;
        d.draw_button(int16_t(x), 252, i);
        d.draw_button_pressed(int16_t(x + 20), 252, i);
        // Set again for each icon, so the plain icon is in ink whatever colour drawing the buttons
        // left behind.
        d.graphics.bitmap_color = ink;
        d.draw_icon(int16_t(x), 272, i);
        draw_magnified(d, x, 290, art[i], 2);
    }
}

void draw_primitive_sheet(pc98::Display& d) {
    const int16_t top = 322;
    d.fill_box(4, top, 120, 8, 1);
    d.set_pattern(pc98::checker_pattern.data());
    d.fill_box(4, top + 10, 120, 8, 2);
    // The pattern start and the row move on together, giving lines at rows 342, 344, 346 and 348.
    for (int phase = 0; phase < 8; phase += 2) {
        d.set_pattern(pc98::stripe_pattern.data() + phase);
        d.hline(4, int16_t(top + 20 + phase), 120, 4);
    }
    // Back to solid drawing; the lines and boxes below would otherwise take on the last stripes.
    d.set_pattern(nullptr);
    for (int16_t i = 0; i < 12; ++i) d.vline(int16_t(130 + i * 3), top, int16_t(10 + i * 4), 5);
    // A fan from (180, 382): the first line is vertical and the last goes 96 across and 60 up, so
    // both steep and shallow slopes are drawn.
    for (int16_t i = 0; i <= 8; ++i) d.line(180, int16_t(top + 60), int16_t(180 + i * 12), top, 12);
    d.line(180, int16_t(top + 60), 290, int16_t(top + 40), 9);
    d.bevel_box(300, top, 60, 30, 15, ink);
    d.bevel_box(370, top, 60, 30, ink, 15);
    d.panel_box(300, int16_t(top + 36), 60, 30, 8, 15, ink);
    d.bar_panel(370, int16_t(top + 36), 60, 30, face, 15, ink, 40, 2);
    d.fill_box(440, top, 190, 66, 11);
}

}  // namespace

int main(int argc, char** argv) {
    // Exit status 2 means wrong usage; 1 means that the sheet could not be drawn or written
    // properly.
    if (argc != 2) {
        std::fprintf(stderr, "usage: pc98_snapshot_sheet OUTPUT.png\n");
        return 2;
    }
    machine::Machine m(test_support::quiet_config());
    pc98::Display d(m);
    d.graphics_start();
    // The window face and the pressed face in two greys.
    machine::out_palette_entry(m, face, {12, 12, 12});
    machine::out_palette_entry(m, 8, {8, 8, 8});
    d.init_fonts(0);
    // The three sheets open no bracket of their own, so they must be called between here and
    // draw_end.
    d.draw_begin();
    d.fill_box(0, 0, 640, 400, face);
    draw_text_sheet(d);
    draw_icon_sheet(d);
    draw_primitive_sheet(d);
    d.draw_end();
    d.cursor_hide();
    // XOR drawing comes after the bracket, with the cursor hidden first. All three shapes lie on
    // the box filled with 11, so their pixels turn to 4.
    d.xor_box(450, 330, 170, 50);
    d.xor_box(460, 340, 150, 30);
    // xor_box shows the cursor again, and xor_hline needs it hidden.
    d.cursor_hide();
    d.xor_hline(440, 385, 190);
    // Checked before the snapshot is written, so a sheet drawn against the bracket rules produces
    // no PNG.
    if (m.bracket_violations() != 0) {
        std::fprintf(stderr, "pc98_snapshot_sheet: %u drawing-bracket violations\n",
                     m.bracket_violations());
        return 1;
    }
    std::string error;
    if (!m.write_snapshot(argv[1], error)) {
        std::fprintf(stderr, "pc98_snapshot_sheet: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
