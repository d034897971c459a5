// Start and end of the window system.
#include <cstdarg>
#include <cstdio>

#include "machine/dos/console.h"
#include "zet/zet.h"

namespace zet {

void Zet::trace(const char* format, ...) {
    // With tracing off this returns before the arguments are read, so a trace call costs only the
    // evaluation of its arguments.
    if (!zet_debug) return;
    std::va_list args;
    va_start(args, format);
    machine::vprint_escaped(stderr, format, args);
    va_end(args);
}

ZetDisplay* ZetOpen(Zet& z, const char* /*display_name*/) {
    z.trace("* Zet %s *\n", "$Revision: 1.12 $");
    for (Context& c : z.contexts) c.in_use = 0;
    z.windows.fill(Window{});
    z.stacking.fill(no_window);
    // Window{} has already left the root's stacking_position at 0, which agrees with this entry,
    // so stack_push puts every later window above it.
    z.stacking[0] = root_window;
    Window& root = z.windows[root_window];
    // A kind other than free keeps the search in win_open2 from ever handing out number 0.
    root.kind = window_in_use;
    root.width = machine::screen_width;
    root.height = machine::screen_height;

    pc98::Display& d = z.pc98;
    d.graphics_start();
    d.cursor_show();
    d.cursor_hide();
    // ZetClose tests the same field before it removes the handler, so the divisor must not change
    // between zero and non-zero while the system is open.
    if (d.tick_timer.state.software_tick_divisor == 0) d.tick_timer.install_tick_handler();
    d.grcg_off();
    d.cursor_show();
    d.init_fonts(0);
    return &z.display;
}

void ZetClose(Zet& z, ZetDisplay* display) {
    if (!display) return;
    pc98::Display& d = z.pc98;
    d.grcg_off();
    d.cursor_hide();
    if (d.tick_timer.state.software_tick_divisor == 0) d.tick_timer.remove_tick_handler();
}

void remove_backing_file(Zet& z) {
    remove_backing_file(z.pc98.machine());
}

}  // namespace zet
