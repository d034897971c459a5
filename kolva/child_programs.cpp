#include "kolva/child_programs.h"

#include <string>
#include <utility>

#include "kolva/app.h"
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

}  // namespace

void run_shell(App& app) {
    app.machine.run_command_processor(shell_command_line);
    // What the shell's programs drew they said there.
    app.warnings.take_new(std::as_const(app.machine).state().screen_shows.warnings);
    redraw_windows(app);
}

void switch_doll_set(App& app, int set) {
    if (!app.doll) return;
    const std::string set_text = std::to_string(set);
    const std::string palette_file = std::to_string(app.doll->palette_file);
    // The snapshot is the editor's, at its own end; the warnings go to the record, and the
    // editor gives those not given yet.
    const int status =
        app.machine.run_program({machine::companion_program("pc98"), "load", "-q", "-s", set_text,
                                 "-k", palette_file, app.doll->config},
                                "", {"PC98_SNAPSHOT="});
    if (status != 0) {
        zet::ZetBell(app.zet);
        return;
    }
    give_new_warnings(app);
    app.doll->set = set;
    redraw_windows(app);
}

}  // namespace kolva
