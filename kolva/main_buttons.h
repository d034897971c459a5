// The main window's icon buttons: their table, their states and countdowns.
#pragma once

#include <array>
#include <cstdint>

namespace kolva {

// A button's id is also the number of its icon.
enum ButtonId : int16_t {
    button_quit = 1,
    button_exchange = 3,
    button_red = 4,
    button_green = 5,
    button_blue = 6,
    button_shell = 7,
    button_undo = 8,
    button_about = 9,
    button_rotate = 10,
    button_gradation = 11,
    button_files = 13,
};
constexpr int16_t no_button = -1;
constexpr int16_t button_ids = 14;
constexpr int16_t press_turns = 10;  // turns of the main loop a pressed button stays down

struct MainButton {
    int16_t id;
    int16_t x;
    int16_t y;
    uint8_t* state;        // 0 raised, 1 pressed or on
    uint8_t* drawn_state;  // the state it was last drawn with
    int16_t* countdown;    // null for a toggle
};

// The states behind the table, indexed by button id.
struct ButtonStates {
    std::array<uint8_t, button_ids> state{};
    std::array<uint8_t, button_ids> drawn_state{};
    std::array<int16_t, button_ids> countdown{};
};

// Eleven buttons in hit-testing order, ended by a record whose id is -1. The table points into
// `states`, which must outlive it.
using ButtonTable = std::array<MainButton, 12>;
ButtonTable make_main_buttons(ButtonStates& states);

void press_button(ButtonStates& states, int16_t id);   // state 1, countdown 10 turns
void toggle_button(ButtonStates& states, int16_t id);  // flips the state, no countdown

template <class Routine>
void for_each_button(ButtonTable& table, Routine routine) {
    for (MainButton& button : table) {
        if (button.id < 0) break;
        routine(button);
    }
}

void count_down_button(MainButton& button);
void invalidate_button(MainButton& button);

}  // namespace kolva
