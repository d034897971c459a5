/*
 * Builds the button table over the shared ButtonStates and takes a button through press, countdown
 * and release; a button is due for redrawing while its state and drawn state differ.
 */
#include "kolva/main_buttons.h"

namespace kolva {

ButtonTable make_main_buttons(ButtonStates& s) {
    auto button = [&s](int16_t id, int16_t x, bool has_countdown) {
        return MainButton{
            id, x, 1, &s.state[id], &s.drawn_state[id], has_countdown ? &s.countdown[id] : nullptr};
    };
    return {
        button(button_quit, 178, true),     button(button_red, 1, true),
        button(button_green, 17, true),     button(button_blue, 33, true),
        button(button_exchange, 49, false), button(button_undo, 103, true),
        button(button_rotate, 67, true),    button(button_gradation, 85, true),
        button(button_shell, 119, true),    button(button_about, 158, true),
        button(button_files, 137, true),    MainButton{no_button, 0, 0, nullptr, nullptr, nullptr},
    };
}

void press_button(ButtonStates& states, int16_t id) {
    states.state[id] = 1;
    states.countdown[id] = press_turns;
}

void toggle_button(ButtonStates& states, int16_t id) {
    states.state[id] = states.state[id] ? 0 : 1;
}

void count_down_button(MainButton& button) {
    // A toggle has no countdown, and one at 0 is not running, so a state set by toggle_button
    // stays. From 10, the tenth call raises the button.
    if (!button.countdown || *button.countdown == 0) return;
    *button.countdown = int16_t(*button.countdown - 1);
    if (*button.countdown == 0) *button.state = 0;
}

// Storing the opposite of the state makes the two differ whatever the state is.
void invalidate_button(MainButton& button) {
    *button.drawn_state = *button.state == 0 ? 1 : 0;
}

}  // namespace kolva
