#include <algorithm>

#include "pc98/display.h"

namespace pc98 {

namespace {

constexpr int bytes_per_row = 80;

}  // namespace

// Rows off the screen and bytes left or right of it are skipped; a byte column on the screen
// holds only pixels on the screen, so what is drawn there is unchanged.
void Display::put_bitmap(int16_t x, int16_t y, int16_t width, int16_t rows, const uint8_t* bits) {
    set_tile_color(graphics.bitmap_color);
    const int row_bytes = (width + 7) >> 3;
    if (row_bytes <= 0 || rows <= 0 || !bits) return;
    const int shift = x & 7;
    const int first_column = x >> 3;
    // A shifted row goes through the line buffer, which holds 81 source bytes and the spill;
    // the source of a wider bitmap is cut to that, which is far wider than the screen.
    const int shifted_bytes = std::min<int>(row_bytes, int(graphics.line_buffer.size()) - 1);
    const int out_bytes = shift == 0 ? row_bytes : shifted_bytes + 1;
    for (int row = 0; row < rows; ++row, bits += row_bytes) {
        const int screen_row = y + row;
        if (screen_row < 0 || screen_row >= machine::screen_height) continue;
        const uint8_t* out = bits;
        if (shift != 0) {
            std::fill_n(graphics.line_buffer.begin(), out_bytes, uint8_t(0));
            for (int i = 0; i < shifted_bytes; ++i) {
                const auto v = uint16_t(bits[i] << (8 - shift));
                graphics.line_buffer[i] |= uint8_t(v >> 8);
                graphics.line_buffer[i + 1] |= uint8_t(v);
            }
            out = graphics.line_buffer.data();
        }
        const int begin = std::max(0, -first_column);
        const int end = std::min(out_bytes, bytes_per_row - first_column);
        if (begin < end)
            writer_->mask_rows(screen_row, 1, first_column + begin, end - begin, out + begin, 0);
    }
}

}  // namespace pc98
