// State shared by the main loop, the palette commands and the main window: the cell under the
// pointer, the selection and the moving block.
#pragma once

#include <cstdint>

#include "kolva/bank/palette_store.h"
#include "zet/event.h"

namespace kolva {

// Main window layout, relative to the client area's top-left corner.
constexpr int16_t main_width = 196;
constexpr int16_t grid_x = 2;   // column c starts at grid_x + 12c
constexpr int16_t grid_y = 57;  // row r starts at grid_y + 14r
constexpr int16_t grid_width = 192;
constexpr int16_t cell_pitch_x = 12;
constexpr int16_t cell_pitch_y = 14;
// A moving block's corner snaps to the next cell once it is this many pixels short of it.
constexpr int16_t cell_snap_offset = 6;
constexpr int16_t bars_y = 20;  // level bars: one line of 11 pixels a channel
constexpr int16_t bar_line_height = 11;
constexpr int16_t bars_height = 33;

constexpr int16_t main_height(int16_t row_count) {
    return int16_t(row_count * cell_pitch_y + grid_y);
}

// A grid cell: a bank row and an entry (column).
struct Cell {
    int8_t row = 0;
    int8_t column = 0;
    bool operator==(const Cell&) const = default;
};

// A distance in screen pixels.
struct Offset {
    int16_t dx = 0;
    int16_t dy = 0;
};

// A rectangle in screen pixels.
struct Box {
    int16_t x = 0;
    int16_t y = 0;
    int16_t width = 0;
    int16_t height = 0;
    bool operator==(const Box&) const = default;
};

// What the main loop keeps about the pointer and the main window.
struct EditorState {
    zet::ZetWindow main_window = 0;
    Cell current_cell{0, 0};        // under the pointer, or else the first selected cell
    Cell previous_cell{-1, -1};     // current_cell at the start of this turn
    int16_t bar_channel = 0;        // level line under the pointer: 0 red, 1 green, 2 blue
    int16_t bar_column = 0;         // entry under the pointer over the level bars
    bool fine_steps = false;        // Shift held at a level command: its finest step, repeated
    bool picked_elsewhere = false;  // the last pixel picked is of no colour of the file
};

// The selection rectangle and the moving block.
struct Selection {
    CellFlags cell_selected{};
    int16_t gsetno = 0;  // anchor row and column; the top-left cell while a block moves
    int16_t gpalno = 0;
    int16_t gsetno2 = 0;  // the other corner
    int16_t gpalno2 = 0;
    bool selecting = false;
    bool dragging = false;
    Offset drag_offset{};  // from the pointer to the moving block's top-left corner
    Box drag_box{};        // the moving block's outline
};

}  // namespace kolva
