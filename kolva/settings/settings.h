// The values that the configuration files and the state file set: the four interface colours,
// the positions of the three windows and the options of the file selector.
#pragma once

#include <cstdint>

#include "kolva/bank/palette_store.h"

namespace kolva {

// Top-left corner of a window in screen pixels.
struct ScreenPos {
    int16_t x = 0;
    int16_t y = 0;
    bool operator==(const ScreenPos&) const = default;
};

// Fixed sizes of the windows whose positions are kept inside the screen at start-up.
constexpr int16_t about_width = 160;
constexpr int16_t about_height = 92;
constexpr int16_t files_width = 180;
constexpr int16_t files_height = 240;

struct Settings {
    // Interface colours, stored green, red, blue; the drawing matches them to the palette.
    machine::PaletteEntry WindowColor{10, 10, 10};
    machine::PaletteEntry WindowColor2{5, 13, 0};
    machine::PaletteEntry FontColor{0, 0, 0};
    machine::PaletteEntry FontColor2{15, 15, 15};

    // Window positions, written back to the state file at the end.
    ScreenPos main_pos{352, 40};
    ScreenPos about_pos{200, 100};
    ScreenPos files_pos{24, 48};

    // File selector options, bytes used as booleans.
    uint8_t files_sort = 1;
    uint8_t files_lower = 1;
    uint8_t files_stat = 0;
    uint8_t files_mask = 1;
};

}  // namespace kolva
