// The colour file as it was loaded, so that a save gives it back in its own shape: as many
// palettes, the same header, and the bytes of every colour the bank does not hold.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "kcf/header.h"
#include "kolva/bank/palette_store.h"

namespace kolva {

constexpr int16_t file_sets = 16;  // bank rows 1..16 hold the colour file's palettes 0..15

struct ColourFileShape {
    int palettes = 0;              // whole records of the file as loaded; 0 for a new file
    kcf::KcfFormat format;         // its layout, bits and colours
    kcf::KcfHeader header{};       // as loaded, in the KISS/GS layout
    std::vector<uint8_t> records;  // its whole records as loaded
    std::array<PaletteSet, file_sets> rows{};  // bank rows 1..16 just after the load
};

// The shape of the KCF file just loaded into the bank from `file`, read again from its first
// byte; a file that cannot be read again counts as a new one.
ColourFileShape read_shape(std::FILE* file, const PaletteBank& bank);

// How many palettes a save of the colour file writes: the file's own, more when rows below
// them came to hold colours since the load; for a new file, the rows through the last that holds
// a colour, at least one.
int palettes_to_save(const ColourFileShape& shape, const PaletteBank& bank);

// Writes `palettes` palettes, file palette i from bank row `row` + i, in the KISS/GS layout or
// the old one (at most 16 palettes there). In the layout it was loaded in, the file keeps its
// header (but for the count), its bits and colours, and the bytes of colours and palettes the
// bank does not hold. False when a write fell short.
bool write_colour_file(std::FILE* file, const ColourFileShape& shape, const PaletteBank& bank,
                       int16_t row, bool kissgs, int palettes);

}  // namespace kolva
