// Reading and writing whole palette sets of 16 colour entries at 4-bit levels, the way the
// editor stores them: the green byte is kept whole, so its empty mark survives the 12-bit layout.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <span>

#include "kcf/entry.h"

namespace kcf {

using PaletteSet = machine::Palette16;
static_assert(sizeof(PaletteSet) == 48);

enum class Layout { old_format, kissgs };

using WorkBuffer = std::array<uint8_t, 1024>;

// The most palettes the editor takes from a file without a header.
constexpr uint16_t headerless_sets = 16;

// Reads `file` from its current position, which is its first byte. File palettes numbered
// first <= i < first + count go into consecutive rows of `destination`, each into a row of its
// own, as far as `destination` reaches; entries a palette does not give keep what they held.
// Returns the number of whole records read, or 0 when the KISS/GS header is short, is not a
// palette file's or describes no colours (kcf_format_sound).
int kcf_read_palettes(std::span<PaletteSet> destination, std::FILE* file, WorkBuffer& work,
                      Layout layout, int16_t first, int16_t count);

// The first `colors` entries of `row` (at most 16) as a record's bytes at 12 bits (the green
// byte whole) or 24 bits, from `out` on.
void kcf_encode_set(const PaletteSet& row, uint8_t bits, std::size_t colors, uint8_t* out);

// Writes one record for every row of `source`, behind a header in the KISS/GS layout (24 bits)
// or headerless at 12 bits. Returns 0 when every byte reached the file, 1 at the first short
// write (the file then holds what came before it).
int kcf_write_palettes(std::span<const PaletteSet> source, std::FILE* file, Layout layout);

}  // namespace kcf
