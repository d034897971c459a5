#include "tools/palette_chart.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using tools::FilePalette;
using tools::KcfPalettes;

// The digits of the editor's text font, as the chart's numbers show them: 9 rows, `#` ink.
const std::map<char, std::vector<std::string>> digits = {
    {'0', {".##..", "#..#.", "#..#.", "#.##.", "##.#.", "#..#.", "#..#.", "#..#.", ".##.."}},
    {'1', {".#..", "##..", ".#..", ".#..", ".#..", ".#..", ".#..", ".#..", "###."}},
    {'2', {".##..", "#..#.", "...#.", "...#.", "..#..", ".#...", "#....", "#....", "####."}},
    {'3', {".##..", "#..#.", "...#.", "...#.", ".##..", "...#.", "...#.", "#..#.", ".##.."}},
    {'4', {"...#.", "..##.", "..##.", ".#.#.", ".#.#.", "#..#.", "####.", "...#.", "...#."}},
    {'5', {"####.", "#....", "#....", "###..", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'6', {".##..", "#..#.", "#....", "#....", "###..", "#..#.", "#..#.", "#..#.", ".##.."}},
    {'7', {"####.", "...#.", "...#.", "..#..", "..#..", ".#...", ".#...", ".#...", ".#..."}},
    {'8', {".##..", "#..#.", "#..#.", "#..#.", ".##..", "#..#.", "#..#.", "#..#.", ".##.."}},
    {'9', {".##..", "#..#.", "#..#.", "#..#.", ".###.", "...#.", "...#.", "#..#.", ".##.."}},
};

// The screen as the chart's rules draw it, worked out here pixel by pixel: the background
// everywhere; for each band from (8, 8) on, `pitch` apart and 4 rows between bands, its number
// at x 8 with the digits' tops (pitch - 9) / 2 below the band's top, and a frame of pitch - 2
// pixels for each entry from x 32, filled with the entry's number or, when it is empty, the
// background with a dot of 2 x 2 at the frame's middle.
struct Expected {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(640 * 400);
    void box(int x, int y, int w, int h, uint8_t c) {
        for (int r = y; r < y + h; ++r)
            for (int col = x; col < x + w; ++col) pixels[std::size_t(r) * 640 + col] = c;
    }
    void number(int x, int y, const std::string& text, uint8_t ink) {
        for (char c : text) {
            const std::vector<std::string>& rows = digits.at(c);
            for (int r = 0; r < 9; ++r)
                for (int col = 0; col < int(rows[r].size()); ++col)
                    if (rows[r][col] == '#') pixels[std::size_t(y + r) * 640 + x + col] = ink;
            x += int(rows[0].size());
        }
    }
};

std::vector<uint8_t> worked_out(const KcfPalettes& p, int pitch, int bands, uint8_t background,
                                uint8_t ink) {
    Expected e;
    e.box(0, 0, 640, 400, background);
    const int rows = (p.colours + 15) / 16;
    for (int band = 0; band < bands; ++band) {
        const int top = 8 + band * (rows * pitch + 4);
        e.number(8, top + (pitch - 9) / 2, std::to_string(band), ink);
        for (int entry = 0; entry < p.colours; ++entry) {
            const int x = 32 + entry % 16 * pitch, y = top + entry / 16 * pitch, side = pitch - 2;
            e.box(x, y, side, side, ink);
            const bool empty = !p.sets[std::size_t(band)].present256[std::size_t(entry)];
            e.box(x + 1, y + 1, side - 2, side - 2, empty ? background : uint8_t(entry));
            if (empty) e.box(x + side / 2 - 1, y + side / 2 - 1, 2, 2, ink);
        }
    }
    return e.pixels;
}

void expect_pixels(const tools::Picture& chart, const std::vector<uint8_t>& want) {
    ASSERT_EQ(chart.width, 640);
    ASSERT_EQ(chart.height, 400);
    int differences = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 640; ++x)
            if (chart.at(x, y) != want[std::size_t(y) * 640 + x] && ++differences <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << int(chart.at(x, y))
                              << ", not " << int(want[std::size_t(y) * 640 + x]);
    EXPECT_EQ(differences, 0);
}

FilePalette grey_set(int colours, int level_of_entry_3, int level_of_entry_12) {
    FilePalette set;
    for (int i = 0; i < colours; ++i) {
        const auto level = uint8_t(i == 3 ? level_of_entry_3 : i == 12 ? level_of_entry_12 : 0x80);
        set.levels256[std::size_t(i)] = {level, level, level};
        set.present256[std::size_t(i)] = true;
        if (i < 16) {
            set.levels[std::size_t(i)] = machine::from_8bit(set.levels256[std::size_t(i)]);
            set.present[std::size_t(i)] = true;
        }
    }
    if (colours > 16) set.screen = machine::ScreenMode::colours256;
    return set;
}

// Eleven palettes of 16 colours: eleven bands of one row each, numbered 0 to 10, on the
// 16-colour screen in palette 0's colours; entry 3 is palette 0's darkest colour, entry 12 its
// lightest, and the empty entries show a dot.
TEST(PaletteChart, SixteenColoursAPaletteAsWorkedOut) {
    KcfPalettes palettes;
    for (int k = 0; k < 11; ++k) palettes.sets.push_back(grey_set(16, 0x10, 0xf0));
    palettes.sets[1].present256[5] = palettes.sets[1].present[5] = false;
    palettes.sets[10].present256[0] = palettes.sets[10].present[0] = false;
    palettes.sets[0].levels256[7] = {0xff, 0x00, 0x00};  // between the darkest and the lightest
    palettes.sets[0].levels[7] = {0, 15, 0};
    const tools::Picture chart = tools::draw_chart(palettes);
    EXPECT_EQ(chart.screen, machine::ScreenMode::colours16);
    expect_pixels(chart, worked_out(palettes, 20, 11, 3, 12));
    EXPECT_EQ(chart.palette, palettes.sets[0].levels);
    EXPECT_EQ(tools::ChartLayout(palettes).bands, 11);
}

// Seventeen sets: the screen holds sixteen bands. Equal colours: the lower number.
TEST(PaletteChart, AsManyBandsAsTheScreenHoldsTheLowerNumberOfEqualColours) {
    KcfPalettes palettes;
    for (int k = 0; k < 17; ++k) palettes.sets.push_back(grey_set(16, 0x80, 0x80));
    const tools::Picture chart = tools::draw_chart(palettes);
    EXPECT_EQ(tools::ChartLayout(palettes).bands, 16);
    // Every colour is grey 80: entry 0 is the background and the ink alike.
    expect_pixels(chart, worked_out(palettes, 20, 16, 0, 0));
}

// Three palettes of 256 colours: two bands of 16 rows at a pitch of 12, on the 256-colour
// screen in palette 0's colours, the first 16 as near as 4 bits come.
TEST(PaletteChart, TwoHundredFiftySixColoursAPalette) {
    KcfPalettes palettes;
    palettes.colours = 256;
    for (int k = 0; k < 3; ++k) palettes.sets.push_back(grey_set(256, 0x00, 0xff));
    palettes.sets[0].levels256[200] = {0x00, 0x00, 0x00};  // as dark as entry 3: 3 stays
    palettes.sets[1].present256[255] = false;
    const tools::Picture chart = tools::draw_chart(palettes);
    EXPECT_EQ(chart.screen, machine::ScreenMode::colours256);
    EXPECT_EQ(tools::ChartLayout(palettes).bands, 2);
    expect_pixels(chart, worked_out(palettes, 12, 2, 3, 12));
    EXPECT_EQ(chart.palette256[200], (machine::PaletteEntry256{0, 0, 0}));
    EXPECT_EQ(chart.palette256[12], (machine::PaletteEntry256{0xff, 0xff, 0xff}));
    EXPECT_EQ(chart.palette[12], (machine::PaletteEntry{15, 15, 15}));
}

// Fewer than 16 colours a palette: a swatch for each colour there is.
TEST(PaletteChart, AShortPaletteHasASwatchForEachColour) {
    KcfPalettes palettes;
    palettes.colours = 4;
    palettes.sets.push_back(grey_set(4, 0x10, 0xf0));
    palettes.sets[0].levels256[0] = {0xff, 0xff, 0xff};
    const tools::Picture chart = tools::draw_chart(palettes);
    expect_pixels(chart, worked_out(palettes, 20, 1, 3, 0));
}

}  // namespace
