/*
 * Carries out one numbered command on the selection, the palette bank and the button states.
 * run_command looks the number up in three tables, for button presses, level steps and block
 * edits, and a number found in none of them goes to a switch for the pointer, history and level
 * bar commands. The corners gsetno, gpalno and gsetno2, gpalno2 tie the selection commands
 * together: starting a selection sets them, start_move puts them in order, and drop_block reads
 * the block's size from them and moves them to the target. A cell whose selection changes is
 * flagged in the store's cell_redraw.
 */
#include "kolva/commands.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "kolva/app.h"
#include "kolva/bank/palette_edits.h"

namespace kolva {
namespace {

constexpr int16_t follow_countdown = 1;  // commands that follow the pointer run once a tick

// The selection rectangle with its corners in order.
struct Block {
    // The counts include both corner lines, so a single cell is one row and one column.
    int16_t row, column, rows, columns;
};

// Corners at row 5, column 9 and row 3, column 12 give row 3, column 9, 3 rows and 4 columns. The
// selection itself keeps its corners as they are.
Block ordered_block(const Selection& s) {
    return Block{std::min(s.gsetno, s.gsetno2), std::min(s.gpalno, s.gpalno2),
                 int16_t(std::abs(s.gsetno2 - s.gsetno) + 1),
                 int16_t(std::abs(s.gpalno2 - s.gpalno) + 1)};
}

// After a right click the corners are still there but no cell is selected: the block commands
// then have nothing to work on, as the level commands have none.
bool any_selected(const Selection& s, const PaletteStore& store) {
    // first_selected writes nothing when no cell is selected, so a row still at -1 is the answer
    // "none".
    int8_t row = -1, column = -1;
    first_selected(s, store, &row, &column);
    return row >= 0;
}

// A negative anchor is reported and selects nothing, so nothing changes on the screen.
void extend_selection(App& app) {
    Selection& s = app.selection;
    if (s.gsetno < 0 || s.gpalno < 0) {
        app.put_error("drug gsetno = %d, gpalno = %d\a\n", s.gsetno, s.gpalno);
        return;
    }
    const Cell cell = app.editor.current_cell;
    select_rect(s, app.palette, s.gsetno, s.gpalno, cell.row, cell.column);
    // The second corner is stored as it comes and may lie above or left of the anchor;
    // ordered_block and start_move put the two in order when they need it.
    s.gsetno2 = cell.row;
    s.gpalno2 = cell.column;
    app.zet.repeat_countdown = follow_countdown;
}

void start_move(App& app) {
    Selection& s = app.selection;
    // The first corner must be the top left one from here on: the offset and the box size below
    // and the height and width in drop_block are all counted from it.
    if (s.gsetno > s.gsetno2) std::swap(s.gsetno, s.gsetno2);
    if (s.gpalno > s.gpalno2) std::swap(s.gpalno, s.gpalno2);
    const ScreenPos pos = app.settings.main_pos;
    const pc98::PointerState& p = app.display.pointer;
    // The way from the pointer to the block's corner, kept for the whole drag. With the block's
    // left edge at 100 and the pointer at 130 dx is -30, and a pointer moved to 150 asks for a box
    // at 120.
    s.drag_offset.dx = int16_t(s.gpalno * cell_pitch_x + pos.x + grid_x - p.pointer_x);
    s.drag_offset.dy = int16_t(s.gsetno * cell_pitch_y + pos.y + grid_y - p.pointer_y);
    s.drag_box.width = int16_t((s.gpalno2 - s.gpalno + 1) * cell_pitch_x);
    s.drag_box.height = int16_t((s.gsetno2 - s.gsetno + 1) * cell_pitch_y - 2);
    s.dragging = true;
    s.selecting = false;
    // This needs the offset and the size set above. It gives the box a place at once, so that a
    // drop before any further movement still finds a valid cell.
    follow_pointer(s, pos, p, app.palette.row_count);
    app.zet.repeat_countdown = follow_countdown;
}

void drop_block(App& app) {
    Selection& s = app.selection;
    PaletteStore& store = app.palette;
    // Clearing first flags the old cells. A cell in both the old and the new place would otherwise
    // be skipped by select_rect below, as its state would not change.
    clear_selection(s, store);
    const ScreenPos pos = app.settings.main_pos;
    // This turns the box's pixels back into a cell with the same rounding as follow_pointer, so
    // the block lands on the cell where the box was shown.
    int16_t row = int16_t((s.drag_box.y - pos.y - grid_y + cell_snap_offset) / cell_pitch_y);
    int16_t column = int16_t((s.drag_box.x - pos.x - grid_x + cell_snap_offset) / cell_pitch_x);
    // Distances between the corners, one less than the counts: three rows give h = 2. The edits
    // therefore get h + 1 and w + 1, while the new second corner is just row + h and column + w.
    int16_t h = int16_t(s.gsetno2 - s.gsetno), w = int16_t(s.gpalno2 - s.gpalno);
    // The toggled state of the exchange button, which command_exchange flips, chooses between
    // swapping the two blocks and copying over the target.
    if (app.view.buttons.state[button_exchange])
        exchange_block(store, row, column, s.gsetno, s.gpalno, int16_t(h + 1), int16_t(w + 1));
    else
        copy_block(store, row, column, s.gsetno, s.gpalno, int16_t(h + 1), int16_t(w + 1));
    s.dragging = false;
    // The corners move only after the edit, which still needed the old ones as its source.
    s.gsetno = row;
    s.gpalno = column;
    s.gsetno2 = int16_t(row + h);
    s.gpalno2 = int16_t(column + w);
    select_rect(s, store, s.gsetno, s.gpalno, s.gsetno2, s.gpalno2);
    s.selecting = true;
}

// The cell the pixel's colour number belongs to; a pixel of another palette file, or of none,
// rings the bell (at the press, and again while dragging only after a pixel of the file) and
// leaves the selection.
void pick_color(App& app) {
    Selection& s = app.selection;
    pc98::Display& d = app.display;
    // The cursor is taken off the screen while the pixel is read, so that its own dots are not
    // taken for the picture's colour.
    d.cursor_hide();
    d.grcg_off();
    const int16_t pixel = d.get_pixel(d.pointer.pointer_x, d.pointer.pointer_y);
    d.cursor_show();
    int16_t row = 0, column = 0;
    if (!app.palette.place.cell_of(pixel, app.editor.current_cell.row, row, column)) {
        if (d.pointer.right_pressed || !app.editor.picked_elsewhere) zet::ZetBell(app.zet);
        app.editor.picked_elsewhere = true;
        app.zet.repeat_countdown = follow_countdown;
        return;
    }
    app.editor.picked_elsewhere = false;
    s.gsetno = row;
    s.gpalno = column;
    s.selecting = true;
    // Both corners take the picked cell, so a block command that follows works on one row and one
    // column.
    s.gsetno2 = s.gsetno;
    s.gpalno2 = s.gpalno;
    select_rect(s, app.palette, s.gsetno, s.gpalno, s.gsetno2, s.gpalno2);
    app.zet.repeat_countdown = follow_countdown;
}

// The commands that press one button and do nothing else, and those that toggle one.
struct ButtonCommand {
    int16_t command, button;
    bool toggles;
};
constexpr ButtonCommand button_commands[] = {{command_quit, button_quit, false},
                                             {command_shell, button_shell, false},
                                             {command_about, button_about, true},
                                             {command_files, button_files, true},
                                             {command_exchange, button_exchange, true}};

// The commands that step a level of every selected cell and press the channel's button.
struct LevelStep {
    // The channel values are directions, 1, 0 or -1; how far a step goes is decided by step_size.
    int16_t command, red, green, blue, button;
};
constexpr LevelStep level_steps[] = {
    {command_red_up, 1, 0, 0, button_red},     {command_red_down, -1, 0, 0, button_red},
    {command_green_up, 0, 1, 0, button_green}, {command_green_down, 0, -1, 0, button_green},
    {command_blue_up, 0, 0, 1, button_blue},   {command_blue_down, 0, 0, -1, button_blue}};

// The commands that work on the selected block, when there is one, and press their button.
struct BlockCommand {
    int16_t command;
    // The edit gets the top left cell and the counts of rows and columns, in the form
    // ordered_block returns them.
    void (*edit)(PaletteStore&, int16_t row, int16_t column, int16_t rows, int16_t columns);
    int16_t button;
};
constexpr BlockCommand block_commands[] = {{command_gradation, gradation, button_gradation},
                                           {command_rotate_right, rotate_right, button_rotate},
                                           {command_rotate_left, rotate_left, button_rotate}};

// The finest step repeats once a tick while its button is held.
StepSize step_size(App& app) {
    // decide_pointer_command sets fine_steps from the Shift key. Without it the repeat countdown
    // is left as it was.
    if (!app.editor.fine_steps) return StepSize::sixteenth;
    app.zet.repeat_countdown = follow_countdown;
    return StepSize::finest;
}

// The main loop asks for the redraw of a press on the level bars itself.
void step_bar_level(App& app, int16_t step) {
    // The row is the current cell's, which track_pointer sets to the first selected cell while the
    // pointer is off the grid; the column comes from the place on the bars. The cell changed need
    // not be a selected one.
    const int16_t row = app.editor.current_cell.row;
    if (row < 0) return;
    int16_t steps[3] = {0, 0, 0};
    const int16_t channel = app.editor.bar_channel;
    // One channel gets the step: channel 1 with step -1 gives 0, -1, 0. A bar line outside the
    // three leaves all steps at 0.
    if (channel >= 0 && channel < 3) steps[channel] = step;
    adjust_cell(app.palette, row, app.editor.bar_column, steps[0], steps[1], steps[2],
                step_size(app));
}

}  // namespace

Redraw run_command(App& app, int16_t command) {
    Selection& s = app.selection;
    ButtonStates& buttons = app.view.buttons;
    for (const ButtonCommand& b : button_commands) {
        if (b.command != command) continue;
        if (b.toggles)
            toggle_button(buttons, b.button);
        else
            press_button(buttons, b.button);
        return Redraw::main_window;
    }
    for (const LevelStep& l : level_steps) {
        if (l.command != command) continue;
        press_button(buttons, l.button);
        adjust_selected(app.palette, s.cell_selected, l.red, l.green, l.blue, step_size(app));
        return Redraw::main_window;
    }
    for (const BlockCommand& b : block_commands) {
        if (b.command != command) continue;
        // With no cell selected the bank stays as it is, but the button is still pressed and the
        // window redrawn.
        if (any_selected(s, app.palette)) {
            const Block block = ordered_block(s);
            b.edit(app.palette, block.row, block.column, block.rows, block.columns);
        }
        press_button(buttons, b.button);
        return Redraw::main_window;
    }
    switch (command) {
        case command_start_selection:
            s.gsetno = app.editor.current_cell.row;
            s.gpalno = app.editor.current_cell.column;
            s.selecting = true;
            // The anchor is the current cell here, so this selects that one cell. It also catches
            // a current cell with a negative row or column.
            extend_selection(app);
            return Redraw::not_needed;
        case command_clear_selection:
            clear_selection(s, app.palette);
            // A right click during a drag ends it here without drop_block, so no cells are copied
            // or exchanged.
            s.dragging = false;
            s.selecting = false;
            return Redraw::main_window;
        case command_extend_selection:
            extend_selection(app);
            return Redraw::not_needed;
        case command_start_move:
            start_move(app);
            return Redraw::main_window;
        case command_drop:
            drop_block(app);
            return Redraw::main_window;
        case command_undo:
        case command_redo:
            // switch_file sets undo_enabled from the result of history_start. Undo and redo share
            // one button, as its left and right press.
            if (app.history.undo_enabled) {
                if (command == command_undo)
                    history_undo(app.history, app.palette);
                else
                    history_redo(app.history, app.palette);
                press_button(buttons, button_undo);
            }
            return Redraw::main_window;
        case command_level_up:
            step_bar_level(app, 1);
            return Redraw::not_needed;
        case command_level_down:
            step_bar_level(app, -1);
            return Redraw::not_needed;
        case command_pick_color:
            pick_color(app);
            return Redraw::not_needed;
        default:
            return Redraw::not_needed;
    }
}

void select_rect(Selection& selection, PaletteStore& store, int16_t row1, int16_t column1,
                 int16_t row2, int16_t column2) {
    // Only the local copies are swapped; the caller's corners keep their order.
    if (row1 > row2) std::swap(row1, row2);
    if (column1 > column2) std::swap(column1, column2);
    for (int16_t row = 0; row < store.row_count; ++row) {
        for (int16_t column = 0; column < palette_entries; ++column) {
            uint8_t wanted =
                row1 <= row && row <= row2 && column1 <= column && column <= column2 ? 1 : 0;
            // Growing a selection from columns 2 to 4 to columns 2 to 5 flags just the cells of
            // column 5.
            if (selection.cell_selected[row][column] == wanted) continue;
            selection.cell_selected[row][column] = wanted;
            store.cell_redraw[row][column] = 1;
        }
    }
}

// The corners stay as they were, so whether something is selected must be asked of the cells, as
// any_selected does.
void clear_selection(Selection& selection, PaletteStore& store) {
    for (int16_t row = 0; row < store.row_count; ++row) {
        for (int16_t column = 0; column < palette_entries; ++column) {
            if (!selection.cell_selected[row][column]) continue;
            selection.cell_selected[row][column] = 0;
            store.cell_redraw[row][column] = 1;
        }
    }
}

void first_selected(const Selection& selection, const PaletteStore& store, int8_t* row,
                    int8_t* column) {
    // A cell at row 1, column 9 is found before one at row 2, column 0.
    for (int16_t r = 0; r < store.row_count; ++r) {
        for (int16_t c = 0; c < palette_entries; ++c) {
            if (!selection.cell_selected[r][c]) continue;
            *row = int8_t(r);
            *column = int8_t(c);
            return;
        }
    }
}

void follow_pointer(Selection& s, ScreenPos pos, const pc98::PointerState& p, int16_t row_count) {
    Box& box = s.drag_box;
    box.x = int16_t(p.pointer_x + s.drag_offset.dx);
    box.y = int16_t(p.pointer_y + s.drag_offset.dy);
    // The box is held to the grid before it is snapped; otherwise a pointer far outside could give
    // a row or column off the grid, which drop_block would take as its target.
    clamp_range(&box.x, box.width, int16_t(pos.x + grid_x), grid_width);
    clamp_range(&box.y, box.height, int16_t(pos.y + grid_y), int16_t(row_count * cell_pitch_y));
    // A box d pixels below the top of row 2 snaps to row 3 once d + cell_snap_offset reaches
    // cell_pitch_y.
    int16_t row = int16_t((box.y - pos.y - grid_y + cell_snap_offset) / cell_pitch_y);
    int16_t column = int16_t((box.x - pos.x - grid_x + cell_snap_offset) / cell_pitch_x);
    box.y = int16_t(row * cell_pitch_y + pos.y + grid_y);
    box.x = int16_t(column * cell_pitch_x + pos.x + grid_x);
}

}  // namespace kolva
