/*
 * Edits the colours in a store's bank: shifts levels, copies, exchanges and rotates blocks of
 * cells, and grades a row between its two ends. The block edits share one path: block_fits refuses
 * a block outside the bank, read_block takes the cells into a local bank whose top left corner is
 * the block's, the work is done there, and write_block puts the result back. Level shifts go cell
 * by cell through write_cell instead. Nothing is kept between calls, and a refused edit leaves the
 * store as it was.
 */
#include "kolva/bank/palette_edits.h"

#include <algorithm>

namespace kolva {
namespace {

// Takes an int so that a sum below 0 or above `top` stops at the limit instead of wrapping in a
// byte.
uint8_t clamp_level(int level, int top) {
    return uint8_t(std::clamp(level, 0, top));
}

// One of 16 levels is a 4-bit level's 1 and an 8-bit level's 17.
int step_of(const BankCell& cell, StepSize size) {
    return size == StepSize::finest ? 1 : cell.top() / machine::PaletteEntry::top;
}

// Blocks never reach past the bank; a caller's block is cut to it.
bool block_fits(int16_t row, int16_t column, int16_t rows, int16_t columns) {
    // The sums are formed as int, so large int16_t values cannot wrap round and pass.
    return row >= 0 && column >= 0 && rows > 0 && columns > 0 && row + rows <= bank_rows &&
           column + columns <= palette_entries;
}

// Multiplies before dividing, so that `last` is reached exactly at position == steps; the division
// drops the fraction towards zero. From 15 to 0 in 4 steps, position 1 gives 15 + (-15 / 4) = 12.
// `steps` must not be 0.
uint8_t graded(uint8_t first, uint8_t last, int position, int steps, int top) {
    int difference = int(last) - int(first);
    return clamp_level(first + difference * position / steps, top);
}

// The cells of a block that lie outside another block of the same size, in reading order.
struct Place {
    int16_t row, column;
};
// `out` needs room for rows * columns places, the count when the blocks do not overlap.
int16_t cells_outside(Place* out, int16_t row, int16_t column, int16_t other_row,
                      int16_t other_column, int16_t rows, int16_t columns) {
    int16_t n = 0;
    for (int16_t r = row; r < row + rows; ++r) {
        for (int16_t c = column; c < column + columns; ++c) {
            bool inside_other = r >= other_row && r < other_row + rows && c >= other_column &&
                                c < other_column + columns;
            if (!inside_other) out[n++] = Place{r, c};
        }
    }
    return n;
}

}  // namespace

// Each channel stops at its own limit, so a colour near the top changes its mix: 4-bit levels 14,
// 5, 0 raised by 3 become 15, 8, 3. A row that the store does not have, a column out of range or
// an empty cell is left alone.
void adjust_cell(PaletteStore& store, int16_t row, int16_t column, int16_t red_step,
                 int16_t green_step, int16_t blue_step, StepSize size) {
    PaletteSet* set = store.bank_row(row);
    if (!set || column < 0 || column >= palette_entries) return;
    const BankCell& cell = (*set)[column];
    if (is_empty(cell)) return;
    const int step = step_of(cell, size), top = cell.top();
    store.write_cell(row, column,
                     cell.with_levels(clamp_level(cell.level(0) + red_step * step, top),
                                      clamp_level(cell.level(1) + green_step * step, top),
                                      clamp_level(cell.level(2) + blue_step * step, top)));
}

void adjust_selected(PaletteStore& store, const CellFlags& selected, int16_t red_step,
                     int16_t green_step, int16_t blue_step, StepSize size) {
    for (int16_t row = 0; row < store.row_count; ++row) {
        for (int16_t column = 0; column < palette_entries; ++column) {
            if (selected[row][column])
                adjust_cell(store, row, column, red_step, green_step, blue_step, size);
        }
    }
}

void copy_block(PaletteStore& store, int16_t dest_row, int16_t dest_column, int16_t src_row,
                int16_t src_column, int16_t rows, int16_t columns) {
    if (!block_fits(dest_row, dest_column, rows, columns) ||
        !block_fits(src_row, src_column, rows, columns))
        return;
    // The whole source is read before anything is written, so overlapping places still receive the
    // source's old colours.
    PaletteBank block{};
    store.read_block(block.data(), src_row, src_column, rows, columns);
    store.write_block(block.data(), dest_row, dest_column, rows, columns);
}

void exchange_block(PaletteStore& store, int16_t dest_row, int16_t dest_column, int16_t src_row,
                    int16_t src_column, int16_t rows, int16_t columns) {
    if (!block_fits(dest_row, dest_column, rows, columns) ||
        !block_fits(src_row, src_column, rows, columns))
        return;
    // The source lands at the destination; the cells it uncovers take the colours it displaced,
    // both taken in reading order, so that no colour is lost where the two places overlap.
    const PaletteBank old = store.bank;
    PaletteBank source{};
    store.read_block(source.data(), src_row, src_column, rows, columns);
    Place uncovered[bank_rows * palette_entries], displaced[bank_rows * palette_entries];
    // Blocks of equal size lose the same overlap, so both lists have `n` places and pair up by
    // index. With A B C D in a row, moving columns 0..2 to 1..3 uncovers column 0 and displaces D:
    // the row becomes D A B C.
    int16_t n = cells_outside(uncovered, src_row, src_column, dest_row, dest_column, rows, columns);
    cells_outside(displaced, dest_row, dest_column, src_row, src_column, rows, columns);
    store.write_block(source.data(), dest_row, dest_column, rows, columns);
    // The displaced colours come from `old`, as write_block has already replaced them in the
    // store.
    for (int16_t k = 0; k < n; ++k)
        store.write_cell(uncovered[k].row, uncovered[k].column,
                         old[displaced[k].row][displaced[k].column]);
}

void rotate_right(PaletteStore& store, int16_t row, int16_t column, int16_t rows, int16_t columns) {
    if (!block_fits(row, column, rows, columns)) return;
    PaletteBank block{};
    store.read_block(block.data(), row, column, rows, columns);
    // The last cell of each row moves to its front: A B C D becomes D A B C. Each row turns by
    // itself, and one column changes nothing.
    for (int16_t k = 0; k < rows; ++k)
        std::rotate(block[k].begin(), block[k].begin() + columns - 1, block[k].begin() + columns);
    store.write_block(block.data(), row, column, rows, columns);
}

void rotate_left(PaletteStore& store, int16_t row, int16_t column, int16_t rows, int16_t columns) {
    if (!block_fits(row, column, rows, columns)) return;
    PaletteBank block{};
    store.read_block(block.data(), row, column, rows, columns);
    // The second cell becomes the first, so A B C D becomes B C D A, which undoes rotate_right on
    // the same block.
    for (int16_t k = 0; k < rows; ++k)
        std::rotate(block[k].begin(), block[k].begin() + 1, block[k].begin() + columns);
    store.write_block(block.data(), row, column, rows, columns);
}

void gradation(PaletteStore& store, int16_t row, int16_t column, int16_t rows, int16_t columns) {
    // A single column would make `steps` 0, and graded divides by it.
    if (columns <= 1 || !block_fits(row, column, rows, columns)) return;
    PaletteBank block{};
    store.read_block(block.data(), row, column, rows, columns);
    int steps = columns - 1;
    for (int16_t k = 0; k < rows; ++k) {
        // An empty end holds no colour to grade from or to: the row stays as it is.
        if (is_empty(block[k][0]) || is_empty(block[k][columns - 1])) continue;
        const BankCell first = block[k][0];
        // A row of the bank holds one depth; the last entry is taken at the first's.
        const BankCell last = block[k][columns - 1].at_bits(first.bits());
        for (int i = 0; i < columns; ++i) {
            BankCell& cell = block[k][i];
            // An empty cell inside the row stays empty but still counts as a position: levels 0 to
            // 12 over five columns give 0, 3, empty, 9, 12 when the middle one is empty.
            if (is_empty(cell)) continue;
            auto level = [&](int channel) {
                return graded(first.level(channel), last.level(channel), i, steps, first.top());
            };
            cell = first.with_levels(level(0), level(1), level(2));
        }
    }
    store.write_block(block.data(), row, column, rows, columns);
}

}  // namespace kolva
