#include "kolva/command_decoding.h"

#include "kolva/app.h"
#include "kolva/commands.h"

namespace kolva {

void track_pointer(App& app, LoopState& loop, zet::ZetEvent& ev) {
    const ScreenPos pos = app.settings.main_pos;
    const pc98::PointerState& p = app.display.pointer;
    const int16_t row_count = app.palette.row_count;
    int16_t column = -1, row = -1;
    if (pos.x + grid_x <= p.pointer_x && p.pointer_x < pos.x + grid_x + grid_width)
        column = int16_t((p.pointer_x - pos.x - grid_x) / cell_pitch_x);
    if (pos.y + grid_y <= p.pointer_y && p.pointer_y < pos.y + grid_y + row_count * cell_pitch_y)
        row = int16_t((p.pointer_y - pos.y - grid_y) / cell_pitch_y);

    const bool in_main = ev.window == app.editor.main_window;
    const Selection& s = app.selection;
    if (ev.type == zet::ButtonRelease && in_main && ev.detail() == left_detail && s.dragging)
        loop.command = command_drop;

    Cell& current = app.editor.current_cell;
    if (row < 0 || column < 0) {
        first_selected(s, app.palette, &current.row, &current.column);
        return;
    }
    current = Cell{int8_t(row), int8_t(column)};
    if (!in_main) return;
    if (ev.type == zet::ButtonPress && ev.detail() == left_detail)
        loop.command = s.cell_selected[row][column] ? command_start_move : command_start_selection;
    else if (ev.type == zet::ButtonRelease && ev.detail() == right_detail)
        loop.command = command_clear_selection;
    else if (ev.type == zet::MotionNotify && ev.detail() == left_detail && !s.dragging &&
             s.selecting)
        loop.command = command_extend_selection;
}

void decide_pointer_command(App& app, LoopState& loop, const zet::ZetEvent& ev) {
    loop.button = no_button;
    if (loop.command != 0 || app.selection.dragging) return;
    const pc98::PointerState& p = app.display.pointer;
    // A press on a window that lies over the main window belongs to that window, also where a
    // button or the level bars are underneath.
    if (ev.type == zet::ButtonPress && ev.window != app.editor.main_window) return;
    const ScreenPos pos = app.settings.main_pos;
    if (ev.type == zet::ButtonPress)
        loop.button = button_at_pointer(app.display, pos, app.view.main_buttons);
    if (in_main_rect(pos, p, grid_x, grid_width, bars_y, bars_height)) {
        app.editor.bar_channel = int16_t((p.pointer_y - pos.y - bars_y) / bar_line_height);
        if (p.left_pressed || (p.left_button && loop.last_command == command_level_up)) {
            loop.command = command_level_up;
            loop.redraw_requested = true;
        }
        if (p.right_pressed || (p.right_button && loop.last_command == command_level_down)) {
            loop.command = command_level_down;
            loop.redraw_requested = true;
        }
        app.editor.bar_column = int16_t((p.pointer_x - pos.x - grid_x) / cell_pitch_x);
    }
    if (p.left_button) {
        if (int16_t c = button_command(loop.button, false)) loop.command = c;
    }
    if (p.right_button) {
        if (int16_t c = button_command(loop.button, true)) loop.command = c;
        if (loop.button == button_quit) loop.no_save = true;
    }
    if (!is_level_command(loop.command) && !is_level_command(loop.last_command)) return;
    // With Shift held a level command takes its finest step, and a red, green or blue button
    // held down repeats it, so that a sweep through 256 levels takes a few seconds.
    app.editor.fine_steps = shift_held(app.machine);
    if (loop.command == command_none && app.editor.fine_steps &&
        (p.left_button || p.right_button)) {
        const int16_t held = button_at_pointer(app.display, pos, app.view.main_buttons);
        const int16_t c = button_command(held, p.right_button);
        if (c == loop.last_command && c >= command_red_up && c <= command_blue_down)
            loop.command = c;
    }
}

bool shift_held(machine::Machine& machine) {
    machine::Regs regs;
    regs.ax = 0x0200;  // the keyboard BIOS's shift state
    machine.int18(regs);
    return (regs.ax & 1) != 0;
}

bool is_level_command(int16_t command) {
    return command >= command_red_up && command <= command_level_down;
}

// Escape ends the run by the quit button, "." at once, "!" opens a shell with -d.
// Besides them, the keys a desktop user expects: Ctrl+Z and Ctrl+Y undo and redo as the undo
// button's left and right press, Ctrl+S saves the colour files in this turn as "Save all" does,
// Tab and Shift+Tab go to the doll's next and previous palette file.
void read_key(App& app, LoopState& loop) {
    if (!app.machine.kbhit()) return;
    int key = app.machine.getch();
    if (key == machine::key_escape) {
        loop.command = command_quit;
    } else if (key == '!' && app.options.debug_mode) {
        loop.command = command_shell;
    } else if (key == '.') {
        loop.quit = true;
    } else if (key == key_undo || key == key_redo) {
        loop.command = key == key_undo ? command_undo : command_redo;
        // Each key is a press of its own, never a button held since the last turn: two keys
        // in consecutive turns are two steps, not one throttled by the repeat countdown.
        loop.last_command = command_none;
    } else if (key == key_save) {
        loop.save_requested = true;
    } else if (key >= '0' && key <= '9' && app.doll) {
        loop.doll_set = int16_t(key - '0');
    } else if (key == key_next_file) {
        loop.file_step = shift_held(app.machine) ? -1 : 1;
    }
}

bool in_main_rect(ScreenPos pos, const pc98::PointerState& p, int16_t dx, int16_t width, int16_t dy,
                  int16_t height) {
    const int x = pos.x + dx, y = pos.y + dy;
    return x <= p.pointer_x && p.pointer_x < x + width && y <= p.pointer_y &&
           p.pointer_y < y + height;
}

bool button_hit(const pc98::Display& display, ScreenPos main_pos, int16_t x, int16_t y,
                int16_t id) {
    return in_main_rect(main_pos, display.pointer, x, int16_t(display.icon_width(id) + 2), y,
                        int16_t(display.icon_height(id) + 2));
}

int16_t button_at_pointer(const pc98::Display& display, ScreenPos main_pos,
                          const ButtonTable& table) {
    for (const MainButton& b : table) {
        if (b.id < 0 || button_hit(display, main_pos, b.x, b.y, b.id)) return b.id;
    }
    return no_button;
}

int16_t button_command(int16_t id, bool right_button) {
    struct Mapping {
        int16_t id, left, right;
    };
    static constexpr Mapping mappings[] = {
        {button_quit, command_quit, command_quit},
        {button_exchange, command_exchange, 0},
        {button_red, command_red_up, command_red_down},
        {button_green, command_green_up, command_green_down},
        {button_blue, command_blue_up, command_blue_down},
        {button_shell, command_shell, 0},
        {button_undo, command_undo, command_redo},
        {button_about, command_about, 0},
        {button_rotate, command_rotate_right, command_rotate_left},
        {button_gradation, command_gradation, 0},
        {button_files, command_files, 0},
    };
    for (const Mapping& m : mappings)
        if (m.id == id) return right_button ? m.right : m.left;
    return 0;
}

}  // namespace kolva
