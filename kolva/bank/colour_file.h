// The colour file as it was loaded, so that a save gives it back in its own shape: as many
// palettes, the same header, and the bytes of every colour the user did not change.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "kcf/header.h"
#include "kolva/bank/palette_store.h"

namespace kolva {

struct ColourFileShape {
    // The palettes the load read: the whole records, no more than the header counts; 0 for a
    // new file.
    int palettes = 0;
    kcf::KcfFormat format;      // its layout, bits and colours, and the palettes its header counts
    kcf::KcfHeader header{};    // as loaded, in the KISS/GS layout
    std::vector<uint8_t> body;  // every byte after the header as loaded, records and what follows
    std::array<PaletteSet, file_sets> rows{};  // bank rows 1..16 just after the load
};

// The shape of the KCF file just loaded into the bank, from every byte of it.
ColourFileShape read_shape(std::span<const uint8_t> bytes, const PaletteBank& bank);

// A KISS/GS file whose header counts more palettes than it holds whole records.
bool cut_short(const ColourFileShape& shape);

// How many palettes a save of the colour file writes: the file's own, more when rows below
// them came to hold colours since the load; for a new file, every row of the file.
int palettes_to_save(const ColourFileShape& shape, const PaletteBank& bank);

// The bytes of `palettes` palettes, file palette i from bank row `row` + i, in the KISS/GS
// layout or the old one (at most 16 palettes there). In the layout it was loaded in, the file
// keeps its header (its count only ever raised), its bits and colours, the bytes of every entry
// whose level the bank still holds as loaded, and every byte the bank does not hold.
std::vector<uint8_t> colour_file_bytes(const ColourFileShape& shape, const PaletteBank& bank,
                                       int16_t row, bool kissgs, int palettes);

// The bytes of a file of more than 16 colours a palette (always KISS/GS), palette i from rows
// i * rows_per_palette on, 16 colours a row, in the shape it was loaded in: its header and count,
// and the bytes of every entry whose level the rows still hold as loaded.
std::vector<uint8_t> wide_colour_file_bytes(const ColourFileShape& shape,
                                            std::span<const PaletteSet> rows,
                                            int16_t rows_per_palette);

}  // namespace kolva
