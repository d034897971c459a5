// Programs run on the editor's machine while it waits: the user's shell, and `pc98 load` drawing
// another set of the doll under the editor. Either may change the screen under the windows.
#pragma once

namespace kolva {

struct App;

// Runs the user's shell; its programs work on this machine. The windows are drawn again over
// what they left on the screen.
void run_shell(App& app);

// Draws set `set` of the editor's doll under its windows; the history and the windows stay.
// Rings the bell, with nothing changed, when the doll does not define that set or it cannot be
// drawn; does nothing without a doll.
void switch_doll_set(App& app, int set);

// The doll on the screen is the editor's when the colour file is one of its palette files.
void edit_doll_on_screen(App& app);

// After a child program: the doll is the one the machine's record names now. When the record
// changed the screen shows a new picture with a new palette, as if the editor had started on it:
// row 0 takes the driver's palette. A colour file another program changed is taken when the
// user changed nothing. What changed is one step of the history.
void follow_screen(App& app, bool new_picture);

}  // namespace kolva
