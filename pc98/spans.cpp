// Spans, lines and boxes. Every shape is cut to the screen first: on screen the pixels written
// are exactly those of the unclipped shape, and nothing lands outside the screen.
#include <algorithm>
#include <cstdlib>

#include "pc98/display.h"

namespace pc98 {

namespace {

using machine::screen_height;
using machine::screen_width;

bool row_on_screen(int y) {
    return y >= 0 && y < screen_height;
}
bool column_on_screen(int x) {
    return x >= 0 && x < screen_width;
}

}  // namespace

// The colour is set before the clipping, so a line wholly off the screen still changes it. A
// length of zero or less draws nothing.
void Display::hline(int16_t x, int16_t y, int16_t length, int16_t color) {
    set_tile_color(color);
    const int begin = std::max<int>(x, 0);
    // The sum is an int, so it cannot wrap at 16 bits: x = -5 with length 20 gives pixels 0 to 14.
    const int end = std::min<int>(x + length, screen_width);
    if (!row_on_screen(y) || begin >= end) return;
    writer_->fill(y, 1, begin, end, graphics.pattern);
}

void Display::vline(int16_t x, int16_t y, int16_t length, int16_t color) {
    set_tile_color(color);
    if (!column_on_screen(x)) return;
    // The clipped range may reach the writer empty or reversed: y = -10 with length 5 passes 0 and
    // -5.
    writer_->column(x, std::max<int>(y, 0), std::min<int>(y + length, screen_height),
                    graphics.pattern);
}

// Steps along the longer axis and moves on the other whenever the error `e` falls below zero. The
// whole line is walked and each point tested, since clipping the ends first could shift the
// pixels. Both ends are drawn: (0,0) to (4,2) gives (0,0), (1,0), (2,1), (3,1), (4,2). The pattern
// plays no part.
void Display::line(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t color) {
    set_tile_color(color);
    const int dx = std::abs(x1 - x0);
    const int dy = std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int x = x0;
    int y = y0;
    auto plot = [&] {
        if (column_on_screen(x) && row_on_screen(y)) writer_->point(x, y);
    };
    if (dx > dy) {
        int e = dx >> 1;
        for (int i = 0; i <= dx; ++i) {
            plot();
            e -= dy;
            if (e < 0) {
                e += dx;
                y += sy;
            }
            x += sx;
        }
    } else {
        // Equal distances come here too and step both axes each time; a line of one point plots
        // once.
        int e = dy >> 1;
        for (int i = 0; i <= dy; ++i) {
            plot();
            e -= dx;
            if (e < 0) {
                e += dy;
                x += sx;
            }
            y += sy;
        }
    }
}

// The colour is loaded only when a row is drawn.
void Display::fill_box(int16_t x, int16_t y, int16_t w, int16_t h, int16_t color) {
    if (h <= 0) return;
    set_tile_color(color);
    const int begin = std::max<int>(x, 0);
    const int end = std::min<int>(x + w, screen_width);
    if (begin >= end) return;
    const int first_row = std::max<int>(y, 0);
    const int last_row = std::min<int>(y + h, screen_height);
    if (first_row >= last_row) return;
    writer_->fill(first_row, last_row - first_row, begin, end, graphics.pattern);
}

// The horizontal edges own the corners, top ones light and bottom ones dark; the sides take the h
// - 2 rows between.
void Display::bevel_box(int16_t x, int16_t y, int16_t w, int16_t h, int16_t light, int16_t dark) {
    hline(x, y, w, light);
    vline(x, int16_t(y + 1), int16_t(h - 2), light);
    vline(int16_t(x + w - 1), int16_t(y + 1), int16_t(h - 2), dark);
    hline(x, int16_t(y + h - 1), w, dark);
}

void Display::panel_box(int16_t x, int16_t y, int16_t w, int16_t h, int16_t fill, int16_t light,
                        int16_t dark) {
    fill_box(int16_t(x + 1), int16_t(y + 1), int16_t(w - 2), int16_t(h - 2), fill);
    bevel_box(x, y, w, h, light, dark);
}

void Display::bar_panel(int16_t x, int16_t y, int16_t w, int16_t h, int16_t fill, int16_t light,
                        int16_t dark, int16_t bar_length, int16_t bar_color) {
    panel_box(x, y, w, h, fill, light, dark);
    if (bar_length != 0) {
        // Centred by integer halves: w = 100 and a bar of 30 start at x + 35. The bar is cut to
        // the screen, not to the panel.
        hline(int16_t(x + w / 2 - bar_length / 2), int16_t(y + h / 2), bar_length, bar_color);
    }
}

void Display::xor_hline(int16_t x, int16_t y, int16_t length) {
    const int begin = std::max<int>(x, 0);
    const int end = std::min<int>(x + length, screen_width);
    if (!row_on_screen(y) || begin >= end) return;
    // xor_span covers one row, so its pattern byte is picked here.
    writer_->xor_span(y, begin, end, graphics.pattern[y & 7]);
}

void Display::xor_vline(int16_t x, int16_t y, int16_t length) {
    if (!column_on_screen(x)) return;
    writer_->xor_column(x, std::max<int>(y, 0), std::min<int>(y + length, screen_height),
                        graphics.pattern);
}

// With w and h of at least 2 no pixel is toggled twice, so the same call again, under the same
// pattern, restores the picture. The edge methods don't hide the cursor themselves, hence the
// bracket here.
void Display::xor_box(int16_t x, int16_t y, int16_t w, int16_t h) {
    cursor_hide();
    xor_hline(x, y, w);
    xor_vline(x, int16_t(y + 1), int16_t(h - 2));
    xor_vline(int16_t(x + w - 1), int16_t(y + 1), int16_t(h - 2));
    xor_hline(x, int16_t(y + h - 1), w);
    cursor_show();
}

}  // namespace pc98
