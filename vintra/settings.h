// The filter's settings and its working state for one run.
#pragma once

#include <array>
#include <cstdint>

#include "vintra/stream_codec.h"

namespace vintra {

struct Settings {
    uint8_t all_sets = 0;          // -a: every palette, not only the first ten
    int16_t gslevel = -1;          // -g[n]: < 0 keep the layout, 0 old format, > 0 KISS/GS
    uint8_t use_origin_pixel = 1;  // cleared by -p
    int16_t rotate_count = 7;      // -p<n>, else the colour index of pixel (0, 0)
    uint8_t verbose = 0;           // -v
};

constexpr std::size_t record_buffer_size = 800;
constexpr std::size_t color_table_size = 256;
using ColorTable = std::array<InColor, color_table_size>;

struct Vintra {
    Settings settings;
    KcfInput input;
    // Until the input says otherwise, the old format that -g0 selects.
    kcf::KcfFormat output{.kissgs = false, .bits = 12, .colors = 16, .palettes = filter_palettes};
    std::array<uint8_t, record_buffer_size> record{};
    // The palette before a record, which its resolved entries then replace.
    ColorTable palette{};
    // A record's entries as decoded, then as they go out.
    ColorTable rotated{};
    // The palette of a 12-bit input as the entries' two bytes, for runs without a listing.
    std::array<uint16_t, color_table_size> palette_words{};
};

}  // namespace vintra
