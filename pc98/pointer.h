// The shared pointer state filled by each reading of the mouse driver.
#pragma once

#include <cstdint>

namespace pc98 {

// Position and buttons as the driver reports them, and the edges since the previous reading.
struct PointerState {
    int16_t pointer_x = 0;
    int16_t pointer_y = 0;
    int16_t left_button = 0;   // 1 while down
    int16_t right_button = 0;  // 2 while down: the driver's bit value
    int16_t left_pressed = 0;
    int16_t left_released = 0;
    int16_t right_pressed = 0;
    int16_t right_released = 0;
};

// Mouse types returned by pointer_reset.
constexpr int16_t mouse_type_none = 0;
constexpr int16_t mouse_type_no_buttons = 1;
constexpr int16_t mouse_type_buttons = 2;

}  // namespace pc98
