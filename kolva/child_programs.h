// Programs run on the editor's machine while it waits: the user's shell, and `pc98 load` drawing
// another set of the doll under the editor. Either may change the screen under the windows.
#pragma once

namespace kolva {

struct App;

// Runs the user's shell; its programs work on this machine. The windows are drawn again over
// what they left on the screen.
void run_shell(App& app);

// Draws set `set` of the editor's doll under its windows with the doll's palette file; the
// bank, its history and the windows stay. Rings the bell, with nothing changed, when the doll
// does not define that set or it cannot be drawn; does nothing without a doll.
void switch_doll_set(App& app, int set);

}  // namespace kolva
