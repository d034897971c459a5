// The editor's reading and writing of KCF palettes: records into bank rows of cells and back.
// A 12-bit entry marked empty is an empty cell, and an empty cell goes out as an empty entry.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

#include "kcf/header.h"
#include "kolva/bank/palette_store.h"

namespace kolva {

// The first read of a file, which tells what it is.
using WorkBuffer = std::array<uint8_t, 1024>;

// One entry's bytes as a cell of `depth` bits a level (4 or 8), and a cell as an entry's bytes,
// at `bits` a colour.
BankCell decode_cell(const uint8_t* entry, uint8_t bits, uint8_t depth = 4);
void encode_cell(const BankCell& cell, uint8_t bits, uint8_t* entry);

// Reads `file` from its current position, which is its first byte. File palettes numbered
// first <= i < first + count go into consecutive rows of `destination`, each into a row of its
// own, as far as `destination` reaches; entries a palette does not give keep what they held.
// A file without a header gives at most file_sets palettes. Returns the number of whole
// records read, or 0 when the KISS/GS header is short, is not a palette file's or describes
// no colours. The cells are of `depth` bits a level.
int kcf_read_palettes(std::span<PaletteSet> destination, std::FILE* file, WorkBuffer& work,
                      kcf::Layout layout, int16_t first, int16_t count, uint8_t depth = 4);

// Every palette of a file of more than 16 colours, at most `limit` of them, into `rows`:
// `rows_per_palette` rows a palette, 16 colours each, empty past the record's colours. Returns
// the number of whole records read, or 0 for a header the reader refuses.
int kcf_read_wide_palettes(std::vector<PaletteSet>& rows, int16_t rows_per_palette, std::FILE* file,
                           WorkBuffer& work, kcf::Layout layout, uint8_t depth, int limit);

// The first `colors` cells of `row` (at most 16) as a record's bytes at 12 or 24 bits, from
// `out` on.
void kcf_encode_set(const PaletteSet& row, uint8_t bits, std::size_t colors, uint8_t* out);

}  // namespace kolva
