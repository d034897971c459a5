// The editor's main event loop: one event, the pointer and at most one key a turn decide on
// at most one command, which runs unless the repeat countdown is still going.
#pragma once

#include <cstdint>

#include "kolva/main_buttons.h"

namespace kolva {

struct App;

// The loop's own state across turns.
struct LoopState {
    bool quit = false;
    bool no_save = false;  // quit by the right button on the quit button
    bool redraw_requested = false;
    int16_t command = 0;
    int16_t last_command = 0;
    int16_t button = no_button;  // under the pointer at a press
};

constexpr const char* shell_command_line = "command";
constexpr int16_t repeat_ticks = 15;

// Runs the editor until the user ends it; the result becomes the exit status.
int main_loop(App& app);

// The parts of the loop, for tests that drive it turn by turn. start_main_loop returns 0, or
// -1 when the main window cannot be opened; end_main_loop returns the loop's result.
int start_main_loop(App& app);
void run_turn(App& app, LoopState& loop);
int end_main_loop(App& app, const LoopState& loop);

// Is the pointer in the rectangle at main_pos + (dx, dy)?
bool in_main_rect(App& app, int16_t dx, int16_t width, int16_t dy, int16_t height);
bool button_hit(App& app, int16_t x, int16_t y, int16_t id);
// The first button of the table under the pointer, or -1.
int16_t button_at_pointer(App& app, const ButtonTable& table);
// The command a press on a button gives, 0 for none.
int16_t button_command(int16_t id, bool right_button);

}  // namespace kolva
