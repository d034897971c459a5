#include "kolva/child_programs.h"

#include <string>
#include <utility>

#include "kolva/app.h"
#include "kolva/bank/colour_file_saves.h"
#include "kolva/bank_setup.h"
#include "kolva/edited_files.h"
#include "kolva/main_loop.h"
#include "kolva/run_warnings.h"
#include "machine/dos/child_process.h"
#include "machine/host/state.h"

namespace kolva {
namespace {

// Every window saves what now lies under it and is drawn again, from the bottom up, as when
// a window above another moves: on the screen the child left, which may be the other one.
void redraw_windows(App& app) {
    app.view.outline.drawn = false;  // the outline went with the screen it was drawn on
    app.display.pick_screen();
    zet::send_rebacking(app.zet, zet::root_window);
}

const machine::ScreenShows& screen_record(const App& app) {
    return std::as_const(app.machine).state().screen_shows;
}

// Runs `child` and follows what it left on the screen.
template <class Child>
int run_child(App& app, Child child) {
    const machine::ScreenShows before = screen_record(app);
    const int status = child();
    follow_screen(app, screen_record(app) != before);
    redraw_windows(app);
    return status;
}

}  // namespace

void run_shell(App& app) {
    run_child(app, [&] { return app.machine.run_command_processor(shell_command_line); });
    // What the shell's programs drew they said there.
    app.warnings.take_new(screen_record(app).warnings);
}

void switch_doll_set(App& app, int set) {
    if (!app.doll) return;
    std::vector<std::string> arguments{machine::companion_program("pc98"), "load", "-q", "-s",
                                       std::to_string(set)};
    if (app.doll->palette_file >= 0)
        arguments.insert(arguments.end(), {"-k", std::to_string(app.doll->palette_file)});
    arguments.push_back(app.doll->config);
    // The snapshot is the editor's, at its own end; the warnings go to the record, and the
    // editor gives those not given yet.
    const int status =
        run_child(app, [&] { return app.machine.run_program(arguments, "", {"PC98_SNAPSHOT="}); });
    if (status != 0) {
        zet::ZetBell(app.zet);
        return;
    }
    give_new_warnings(app);
}

void edit_doll_on_screen(App& app) {
    if (!app.doll) return;
    app.doll->palette_file = doll_file_of(app.machine, *app.doll, app.options.color_file);
    if (app.doll->palette_file < 0) app.doll.reset();
}

void follow_screen(App& app, bool new_picture) {
    app.doll = doll_on_screen(screen_record(app));
    edit_doll_on_screen(app);
    PaletteStore& store = app.palette;
    // The child may have written any entry, and the screen may be the other one now; each
    // file's bank keeps the depth and the rows it started with.
    store.hardware_shown.fill(std::nullopt);
    store.screen = app.machine.screen_mode();
    bool shown_changed = false;
    for_each_file(app, [&] {
        store.place = place_on_screen(app);
        const PaletteBank before = store.bank;
        const int16_t view = store.palette_shown;
        if (new_picture) {
            const PaletteSet live = store.live_row(&store.live_read);
            store.write_block(&live, 0, 0, 1, palette_entries);
            if (store.place.wide) store.show_palette(shown_palette(app));
        }
        bool changed = store.bank != before || store.palette_shown != view;
        if (take_outside_change(app.palette_io(), app.options.color_file) == OutsideChange::taken)
            changed = true;
        if (!changed) return;
        if (app.history.undo_enabled) history_record(app.history, store.bank, store.palette_shown);
        shown_changed = true;
    });
    if (shown_changed) zet::ZetExposeArea(app.zet, app.editor.main_window, 0, 0, 0, 0, 1);
}

}  // namespace kolva
