// The level numbers of the current row above the grid.
#include "kolva/app.h"
#include "kolva/main_window.h"

namespace kolva {

// Decimal without a leading zero: 7 gives "7", 15 gives "15". The tens become a single character,
// so the level must lie in 0 to 99, and the buffer needs three bytes.
void format_level(char* buffer, int16_t level) {
    if (level / 10 != 0) *buffer++ = char('0' + level / 10);
    *buffer++ = char('0' + level % 10);
    *buffer = '\0';
}

// The leading zero stays here, so 10 gives "0A" and 255 gives "FF"; with the terminator that is
// three of a LevelText's four bytes.
void format_level_hex(char* buffer, uint8_t level) {
    static constexpr char digits[] = "0123456789ABCDEF";
    buffer[0] = digits[level >> 4];
    buffer[1] = digits[level & 15];
    buffer[2] = '\0';
}

// Texts of empty cells, and all of them for a row outside the bank, are left as they were, so the
// caller must clear `texts` first. draw_level_bars takes an empty first string as a blank column.
void fill_level_texts(const PaletteBank& bank, int16_t row, LevelTexts& texts) {
    const PaletteSet* set = bank_row(bank, row);
    if (!set) return;
    for (int16_t i = 0; i < palette_entries; ++i) {
        const BankCell& cell = (*set)[i];
        if (is_empty(cell)) continue;
        // Each entry at its own depth: two hexadecimal digits fit a cell.
        for (int channel = 0; channel < 3; ++channel) {
            if (cell.bits() == 8)
                format_level_hex(texts[i][std::size_t(channel)].data(), cell.level(channel));
            else
                format_level(texts[i][std::size_t(channel)].data(), cell.level(channel));
        }
    }
}

void draw_level_bars(App& app, LevelTexts& texts) {
    const int16_t row = app.editor.current_cell.row;
    if (row < 0) return;
    MainView& v = app.view;
    const bool same_row = v.level_bars_row == row;
    pc98::Display& d = app.display;
    zet::Zet& z = app.zet;
    const zet::ZetWindow win = app.editor.main_window;
    zet::ZetContextValues values{0, d.colors.window_color_index, 0, nullptr};
    zet::ZetContext face = zet::ZetNewContext(z, zet::context_foreground_bit, &values);
    d.draw_begin();
    for (int16_t i = 0; i < palette_entries; ++i) {
        // On the same row only columns with changed numbers are painted; after a row change every
        // column is.
        if (same_row && texts[i] == v.drawn_level_texts[i]) continue;
        v.drawn_level_texts[i] = texts[i];
        int16_t x = int16_t(grid_x + cell_pitch_x * i);
        // The fill wipes the old digits even when the entry is now empty and gets no new ones.
        zet::ZetFillBox(z, win, face, x, bars_y, cell_pitch_x, bars_height);
        if (texts[i][0][0] == '\0') continue;
        for (int16_t channel = 0; channel < 3; ++channel) {
            char* text = texts[i][channel].data();
            int16_t y = int16_t(bars_y + bar_line_height * channel);
            int16_t tx = int16_t(x + (cell_pitch_x - d.text_width(pc98::text_font, text)) / 2);
            // The second colour goes one pixel right and down first, so that the text proper lies
            // over its own shadow.
            zet::ZetDrawText(z, win, app.view.text2_gc, int16_t(tx + 1), int16_t(y + 1), text, 2);
            zet::ZetDrawText(z, win, app.view.text_gc, tx, y, text, 2);
        }
    }
    d.draw_end();
    zet::ZetFreeContext(z, face);
    v.level_bars_row = row;
}

}  // namespace kolva
