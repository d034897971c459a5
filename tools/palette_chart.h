// A chart of a colour file's palettes, the screen `pc98 edit` puts under kolva for a KCF file
// that no doll beside it shows.
//
// Each palette is a band of swatches, 16 to a row, one for each of its colours, entry e in
// column e % 16 of the band's row e / 16, with the palette's number before its first row. A
// swatch is a square frame of one pixel round the colour; an entry marked empty is a frame round
// the background with a dot at its middle. The bands follow one another down the screen's left
// part, clear of kolva's main window, as many as the screen holds: all 16 of a file of 16
// colours a palette, two of 256 colours. The pixels are colour numbers, so every band shows the
// palette the screen shows, the one under kolva's pointer; palette 0 is the first so shown.
// The background and the frames, dots and numbers take the darkest and the lightest colour of
// palette 0 (the lower number of equals); the numbers are drawn in kolva's text font.
#pragma once

#include "tools/file_palette.h"
#include "tools/picture.h"

namespace tools {

struct ChartLayout {
    static constexpr int left = 8, top = 8;   // the chart's top-left corner
    static constexpr int swatches_left = 32;  // the numbers lie between left and here
    static constexpr int band_gap = 4;        // rows of background between two bands

    int pitch;  // a swatch's step across and down: 20 for 16 colours a palette, 12 for more
    int rows;   // of each band
    int bands;  // that the chart shows

    explicit ChartLayout(const KcfPalettes& palettes);
    int swatch() const { return pitch - 2; }  // the frame's side; the rest is the gap
    int band_top(int band) const { return top + band * (rows * pitch + band_gap); }
};

// The whole screen: the chart on the background, with palette 0 as the picture's palette, on
// the 16-colour screen for a file of at most 16 colours a palette, else on the 256-colour one.
Picture draw_chart(const KcfPalettes& palettes);

}  // namespace tools
