/*
 * Calls the mouse driver through interrupt 33h, reporting button changes as well as button states,
 * and remembers whether the cursor is shown so that show and hide reach the driver only on a
 * change.
 */
#include "pc98/display.h"

namespace pc98 {

namespace {

// Interrupt 33h functions.
constexpr uint16_t mouse_reset = 0;
constexpr uint16_t mouse_show = 1;
constexpr uint16_t mouse_hide = 2;
constexpr uint16_t mouse_status = 3;

}  // namespace

int16_t Display::pointer_reset() {
    machine::Regs regs;
    regs.ax = mouse_reset;
    regs.bx = 0;
    machine_.int33(regs);
    if (regs.ax == 0) return mouse_type_none;
    return regs.bx == 0 ? mouse_type_no_buttons : mouse_type_buttons;
}

void Display::pointer_poll() {
    // Saved before the new reading overwrites them; taken afterwards, old and new would match and
    // no edge would ever be reported.
    mouse_.previous_left = pointer.left_button;
    mouse_.previous_right = pointer.right_button;
    machine::Regs regs;
    regs.ax = mouse_status;
    machine_.int33(regs);
    pointer.pointer_x = int16_t(regs.cx);
    pointer.pointer_y = int16_t(regs.dx);
    pointer.left_button = int16_t(regs.bx & 1);
    pointer.right_button = int16_t(regs.bx & 2);
    // Down now and up at the previous reading, so a held button counts as pressed for one poll. A
    // click that begins and ends between two polls leaves no trace.
    pointer.left_pressed = pointer.left_button && !mouse_.previous_left;
    pointer.right_pressed = pointer.right_button && !mouse_.previous_right;
    pointer.left_released = mouse_.previous_left && !pointer.left_button;
    pointer.right_released = mouse_.previous_right && !pointer.right_button;
}

void Display::cursor_show() {
    if (mouse_.cursor_shown) return;
    machine::Regs regs;
    regs.ax = mouse_show;
    machine_.int33(regs);
    mouse_.cursor_shown = true;
}

void Display::cursor_hide() {
    if (!mouse_.cursor_shown) return;
    machine::Regs regs;
    regs.ax = mouse_hide;
    machine_.int33(regs);
    mouse_.cursor_shown = false;
}

}  // namespace pc98
