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
    bool save_requested = false;  // Ctrl+S: the colour file is saved at the end of the turn
    int16_t command = 0;
    int16_t last_command = 0;
    int16_t button = no_button;  // under the pointer at a press
    int16_t doll_set = -1;       // a set key: the doll's set drawn at the end of the turn
    int16_t file_step = 0;       // Tab +1, Shift+Tab -1: the doll's file edited from the next turn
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

}  // namespace kolva
