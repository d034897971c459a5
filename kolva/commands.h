// The 26 numbered commands of the editor and the selection they work on.
#pragma once

#include <cstdint>

#include "kolva/bank/palette_store.h"
#include "kolva/editor_state.h"
#include "kolva/settings/settings.h"
#include "pc98/pointer.h"

namespace kolva {

struct App;

// Command numbers, as the main loop decides on them.
enum Command : int16_t {
    command_none = 0,
    command_quit = 1,
    command_shell = 2,
    command_about = 3,
    command_files = 6,
    command_gradation = 7,
    command_start_selection = 8,
    command_clear_selection = 9,
    command_extend_selection = 10,
    command_start_move = 11,
    command_drop = 12,
    command_exchange = 13,
    command_undo = 14,
    command_redo = 15,
    command_red_up = 16,
    command_red_down = 17,
    command_green_up = 18,
    command_green_down = 19,
    command_blue_up = 20,
    command_blue_down = 21,
    command_level_up = 22,
    command_level_down = 23,
    command_rotate_right = 24,
    command_rotate_left = 25,
    command_pick_color = 26,
};

// Whether a command asks for the main window to be redrawn. The commands that follow the pointer
// ask for none: the main loop redraws every turn while a selection or a block moves.
enum class Redraw : uint8_t { not_needed, main_window };

// Carries out one command.
Redraw run_command(App& app, int16_t command);

// Selects exactly the rectangle between the two corners (in any order) among the rows in use,
// flagging only the cells whose state changes.
void select_rect(Selection& selection, PaletteStore& store, int16_t row1, int16_t column1,
                 int16_t row2, int16_t column2);
void clear_selection(Selection& selection, PaletteStore& store);
// Stores the first selected cell, row by row; leaves both alone when nothing is selected.
void first_selected(const Selection& selection, const PaletteStore& store, int8_t* row,
                    int8_t* column);
// Lets the moving block follow the pointer, kept on the grid of `row_count` rows of the main
// window at `main_pos` and snapped to its cells.
void follow_pointer(Selection& selection, ScreenPos main_pos, const pc98::PointerState& pointer,
                    int16_t row_count);

}  // namespace kolva
