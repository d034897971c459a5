/*
 * Drives the editor turn by turn: start_main_loop loads the edited file and opens the window,
 * run_turn repeats until quit is set, and end_main_loop saves and frees. Within a turn the event,
 * the pointer and then a key leave their decision in the shared LoopState, and the command runs
 * only after all three. Saving, switching files and quitting wait as flags in that state for a
 * later step. Redraws are asked for by redraw_requested, which becomes an expose event that leads
 * to refresh_main_window.
 */
#include "kolva/main_loop.h"

#include <algorithm>
#include <cstdio>

#include "kolva/about_window.h"
#include "kolva/app.h"
#include "kolva/bank/colour_file_saves.h"
#include "kolva/bank_setup.h"
#include "kolva/child_programs.h"
#include "kolva/command_decoding.h"
#include "kolva/commands.h"
#include "kolva/edited_files.h"
#include "kolva/files/file_selector.h"
#include "kolva/window_title.h"
#include "machine/dos/console.h"

namespace kolva {
namespace {

constexpr uint16_t root_event_mask =
    zet::ButtonPressMask | zet::ButtonReleaseMask | zet::ButtonMotionMask;
constexpr uint16_t main_event_mask =
    zet::ButtonPressMask | zet::ButtonReleaseMask | zet::PointerMotionMask | zet::ExposureMask;
constexpr int16_t screen_width = 640;
constexpr int16_t screen_height = 400;
constexpr int16_t main_border = 1;

// A right press or drag on the root window, outside every window, picks a colour of the
// picture.
bool root_event(LoopState& loop, const zet::ZetEvent& ev) {
    if (ev.window != 0 || (ev.type != zet::ButtonPress && ev.type != zet::MotionNotify))
        return false;
    // Other buttons decide nothing here, yet their presses and drags on the root window still
    // count as handled.
    if (ev.detail() == right_detail) loop.command = command_pick_color;
    return true;
}

bool main_window_event(App& app, LoopState& loop, const zet::ZetEvent& ev) {
    if (ev.window != app.editor.main_window) return false;
    switch (ev.type) {
        case zet::MotionNotify:
            loop.redraw_requested = true;
            return true;
        case zet::Expose:
            // A width of 0 stands for a full redraw. The expose that run_turn puts back is 1 by 1,
            // so it draws only what changed.
            if (ev.expose_width() == 0) app.view.full_redraw = true;
            refresh_main_window(app);
            // This refresh has met any request still waiting, so no second expose is put back for
            // it.
            loop.redraw_requested = false;
            app.view.full_redraw = false;
            return true;
        case zet::ConfigureNotify:
            // The grid, frame and buttons are drawn at screen positions counted from main_pos, so
            // it has to follow the window.
            app.settings.main_pos = {ev.screen_x(), ev.screen_y()};
            return true;
        default:
            return false;
    }
}

bool about_window_event(App& app, LoopState& loop, const zet::ZetEvent& ev) {
    const zet::ZetWindow about = app.about.about_window;
    // A closed window has the number 0, which is also the root window's, so 0 is ruled out before
    // the comparison.
    if (about == 0 || ev.window != about) return false;
    switch (ev.type) {
        case zet::ButtonPress:
            if (about_press(ev) == 1) loop.command = command_about;
            return true;
        case zet::Expose:
            draw_about(app.about, app_labels(app), app.machine);
            return true;
        case zet::ConfigureNotify:
            app.settings.about_pos = {ev.screen_x(), ev.screen_y()};
            return true;
        default:
            return false;
    }
}

void files_window_event(App& app, LoopState& loop, const zet::ZetEvent& ev) {
    const zet::ZetWindow files = app.files.files_window;
    if (files == 0 || ev.window != files) return;
    switch (ev.type) {
        case zet::ButtonPress:
            // Only a press can ask for the command; for the other events the result is dropped.
            if (files_event(files_context(app), ev) != 0) loop.command = command_files;
            break;
        case zet::ButtonRelease:
        case zet::MotionNotify:
        case zet::Expose:
        case zet::ConfigureNotify:
            files_event(files_context(app), ev);
            break;
        default:
            break;
    }
}

// The event goes to its window's owner; some events decide on a command. The about window and
// the file selector take events only while they are open.
void dispatch_event(App& app, LoopState& loop, const zet::ZetEvent& ev) {
    // The first handler that returns true ends the chain, and the file selector gets what is left.
    if (root_event(loop, ev) || main_window_event(app, loop, ev) ||
        about_window_event(app, loop, ev))
        return;
    files_window_event(app, loop, ev);
}

// The exit status a final save gives the run: 0 saved, -1 (255) refused, 1 a short write or a
// file another program changed.
int exit_status(SaveResult save) {
    switch (save) {
        case SaveResult::saved:
            return 0;
        case SaveResult::refused:
            return -1;
        case SaveResult::write_failed:
        case SaveResult::not_overwritten:
            return 1;
    }
    return 1;
}

// A window follows its button once the button's new state is to be drawn.
void follow_window_buttons(App& app) {
    // A drawn state of 1 that differs means the button has gone off, so its window closes; a drawn
    // 0 means it has gone on, so it opens. The states can stay different for several turns until
    // update_button draws the button, hence the checks that the window is not already open or
    // closed.
    ButtonStates& b = app.view.buttons;
    if (b.state[button_about] != b.drawn_state[button_about]) {
        if (b.drawn_state[button_about]) {
            if (app.about.about_window != 0) about_close(app.about, app.zet);
        } else if (app.about.about_window == 0) {
            about_open(app.about, app.zet, app.settings.about_pos);
        }
    }
    if (b.state[button_files] != b.drawn_state[button_files]) {
        if (b.drawn_state[button_files]) {
            if (app.files.files_window != 0) files_close(files_context(app));
        } else if (app.files.files_window == 0) {
            files_open(files_context(app));
        }
    }
}

}  // namespace

int start_main_loop(App& app) {
    PaletteStore& store = app.palette;
    gather_files(app);
    load_edited_file(app);
    compose_about_title(app.about, "kolva");
    show_window_title(app);
    // The row count decides the window's height, so the files must be gathered and loaded before
    // the window is opened.
    store.row_count = rows_for_files(app);

    ScreenPos& pos = app.settings.main_pos;
    const int16_t height = main_height(store.row_count);
    clamp_range(&pos.x, main_width, 0, screen_width);
    clamp_range(&pos.y, height, 0, screen_height);
    app.editor.main_window =
        zet::ZetOpenWindow(app.zet, 0, pos.x, pos.y, main_width, height, main_border, 0, 15);
    // A negative window number is a failure. A start_failure that is not empty also makes the
    // program leave the machine's image as it was found.
    if (app.editor.main_window < 0) {
        app.start_failure = "image save error!";
        return app.put_error("%s", app.start_failure.c_str());
    }

    create_ui_contexts(app.zet, app.view);
    // If the history cannot start, the editor runs on without undo: no turn is recorded and the
    // undo button is not drawn.
    app.history.undo_enabled =
        history_start(app.history, app.machine, store.bank, store.palette_shown) == 0;
    app.zet.repeat_countdown = 0;
    zet::ZetSetEventMask(app.zet, 0, root_event_mask);
    zet::ZetSetEventMask(app.zet, app.editor.main_window, main_event_mask);
    // The first drawing also comes through the event queue; full_redraw starts true, so it covers
    // the whole window.
    zet::ZetQueueExpose(app.zet, app.editor.main_window);
    return 0;
}

void run_turn(App& app, LoopState& loop) {
    MainView& view = app.view;
    EditorState& editor = app.editor;
    // The file selector gets its idle time only when no event is waiting.
    if (zet::ZetEventsPending(app.zet) == 0) files_idle(files_context(app));
    for_each_button(view.main_buttons, count_down_button);
    // A button released by its countdown is drawn raised even when nothing else happens.
    if (view.buttons.state != view.buttons.drawn_state) loop.redraw_requested = true;

    // The command is decided afresh each turn; last_command alone remembers the one before.
    loop.command = 0;
    zet::ZetEvent ev{};
    zet::ZetNextEvent(app.zet, &ev);
    if (app.options.debug_mode && ev.type != zet::NoEvent && ev.type != zet::MotionNotify)
        machine::print_escaped(stderr, "kolva : ev %d win %d.\n", ev.type, ev.window);
    dispatch_event(app, loop, ev);

    // Several requests in one turn make one expose. Those made further down wait for the next turn
    // to reach this step.
    if (loop.redraw_requested) {
        const zet::ZetEvent expose = zet::expose_event(editor.main_window, 0, 0, 1, 1);
        zet::ZetPutBackEvent(app.zet, &expose);
        loop.redraw_requested = false;
    }
    // Taken before the pointer and the key can move the current cell, so that the comparison below
    // sees this turn's move.
    editor.previous_cell = editor.current_cell;
    if (app.selection.dragging)
        follow_pointer(app.selection, app.settings.main_pos, app.display.pointer,
                       app.palette.row_count);
    track_pointer(app, loop, ev);
    decide_pointer_command(app, loop, ev);
    read_key(app, loop);

    int16_t& countdown = app.zet.repeat_countdown;
    // A new command runs at once, while a held one waits until its countdown of 15 has run out.
    // Letting go counts as a change to command 0, so pressing again does not wait either.
    if (loop.command != loop.last_command) {
        loop.last_command = loop.command;
        countdown = 0;
    }
    if (editor.current_cell.row != editor.previous_cell.row || app.selection.selecting ||
        app.selection.dragging)
        loop.redraw_requested = true;
    if (countdown == 0 && run_command(app, loop.command) == Redraw::main_window)
        loop.redraw_requested = true;
    // Commands that follow the pointer set their own shorter countdown.
    if (loop.command != 0 && countdown == 0) countdown = repeat_ticks;
    // After the command, so that its changes are recorded in the same turn.
    if (app.history.undo_enabled)
        history_record(app.history, app.palette.bank, app.palette.palette_shown);
    // After the command, so that the save holds what this turn changed.
    if (loop.save_requested) {
        save_every_file(app);
        loop.save_requested = false;
    }
    if (loop.file_step != 0) {
        switch_file(app, loop.file_step);
        loop.file_step = 0;
    }

    // Set 0 is a real set, so -1 means none, where file_step can use 0.
    if (loop.doll_set >= 0) {
        switch_doll_set(app, loop.doll_set);
        loop.doll_set = -1;
    }
    // A press starts the countdown at 10 and the shell runs when 1 is left, so the button is seen
    // pressed first.
    if (view.buttons.countdown[button_shell] == 1) {
        run_shell(app);
    }
    // no_save stays as it is, so this way out saves the files.
    if (view.buttons.countdown[button_quit] == 1) loop.quit = true;
    // A SIGTERM or SIGHUP ends the editor as the quit button's right click does.
    if (app.machine.stop_signal() != 0) loop.quit = loop.no_save = true;
    follow_window_buttons(app);
    show_window_title(app);
}

// Each file's live palette is written back before the save, which would otherwise miss it. Without
// a save the result is 0, but after a stop signal the program replaces it by 128 plus the signal:
// 143 for SIGTERM, which is 15.
int end_main_loop(App& app, const LoopState& loop) {
    for_each_file(app, [&] { app.palette.write_back_live(); });
    const int result = loop.no_save ? 0 : exit_status(save_every_file(app));
    free_ui_contexts(app.zet, app.view);
    zet::ZetCloseWindow(app.zet, app.editor.main_window);
    return result;
}

// A failed start returns before there is a window or a context to free, so end_main_loop is not
// called. A turn that sets quit still runs to its end.
int main_loop(App& app) {
    if (int failed = start_main_loop(app)) return failed;
    LoopState loop;
    while (!loop.quit) run_turn(app, loop);
    return end_main_loop(app, loop);
}

}  // namespace kolva
