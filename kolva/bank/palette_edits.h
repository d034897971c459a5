// Edits of the bank that the palette commands are made of: level steps, block copies and
// exchanges, rotations and gradations. All of them go through the store's write operations.
#pragma once

#include <cstdint>

#include "kolva/bank/palette_store.h"

namespace kolva {

// How far a step of 1 takes a level: one of 16 levels (the 4-bit levels' own step, 17 of an
// 8-bit level), or the finest step of the entry's depth (1 of 255 at 8 bits, 1 of 15 at 4).
enum class StepSize : uint8_t { sixteenth, finest };

// Steps each level of a non-empty entry and limits all three to its depth: 0..15 or 0..255.
void adjust_cell(PaletteStore& store, int16_t row, int16_t column, int16_t red_step,
                 int16_t green_step, int16_t blue_step, StepSize size = StepSize::sixteenth);
// adjust_cell on every entry marked in `selected`.
void adjust_selected(PaletteStore& store, const CellFlags& selected, int16_t red_step,
                     int16_t green_step, int16_t blue_step, StepSize size = StepSize::sixteenth);

// The source is read whole before anything is written.
void copy_block(PaletteStore& store, int16_t dest_row, int16_t dest_column, int16_t src_row,
                int16_t src_column, int16_t rows, int16_t columns);
// The source block moves to the destination; the cells it leaves take the colours it covered,
// in reading order, so every colour of both blocks is kept.
void exchange_block(PaletteStore& store, int16_t dest_row, int16_t dest_column, int16_t src_row,
                    int16_t src_column, int16_t rows, int16_t columns);

void rotate_right(PaletteStore& store, int16_t row, int16_t column, int16_t rows, int16_t columns);
void rotate_left(PaletteStore& store, int16_t row, int16_t column, int16_t rows, int16_t columns);
// Each row on the straight line from its first to its last entry, at the entries' depth. A row
// whose first or last entry is empty is left alone; empty entries inside stay empty.
void gradation(PaletteStore& store, int16_t row, int16_t column, int16_t rows, int16_t columns);

}  // namespace kolva
