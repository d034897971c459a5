#include "kolva/child_programs.h"

#include <string>

#include "kolva/app.h"
#include "kolva/main_loop.h"
#include "machine/dos/child_process.h"

namespace kolva {
namespace {

// Every window saves what now lies under it and is drawn again, from the bottom up, as when
// a window above another moves.
void redraw_windows(App& app) {
    app.view.outline.drawn = false;  // the outline went with the screen it was drawn on
    zet::send_rebacking(app.zet, zet::root_window);
}

}  // namespace

void run_shell(App& app) {
    app.machine.run_command_processor(shell_command_line);
    redraw_windows(app);
}

void switch_doll_set(App& app, int set) {
    if (!app.doll) return;
    const std::string set_text = std::to_string(set);
    const std::string palette_file = std::to_string(app.doll->palette_file);
    // The snapshot is the editor's, at its own end.
    const int status = app.machine.run_program({machine::companion_program("pc98"), "load", "-s",
                                                set_text, "-k", palette_file, app.doll->config},
                                               "", {"PC98_SNAPSHOT="});
    if (status != 0) {
        zet::ZetBell(app.zet);
        return;
    }
    app.doll->set = set;
    redraw_windows(app);
}

}  // namespace kolva
