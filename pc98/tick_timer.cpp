/*
 * Keeps a wrapping 8-bit tick count and turns its changes into countdown steps. The count rises in
 * the interrupt handler or, with a software divisor set, once per that many calls of poll_tick.
 * advance_countdown then compares it with last_tick. Set the divisor before install_tick_handler,
 * which checks it on entry.
 */
#include "pc98/tick_timer.h"

#include "machine/chips/ports.h"

namespace pc98 {

TickTimer::~TickTimer() {
    if (state.installed) remove_tick_handler();
}

void TickTimer::install_tick_handler() {
    // Software ticks never touch interrupt 0Ah; a second install would save our own vector.
    if (state.software_tick_divisor != 0 || state.installed) return;
    // Saved before the switch, because tick_handler calls it from its first interrupt on.
    state.previous_vector = machine_.dos_get_vector(vsync_interrupt);
    machine_.dos_set_vector(vsync_interrupt, {&TickTimer::tick_handler, this});
    machine_.outp(machine::port_pic_mask,
                  machine_.inp(machine::port_pic_mask) & 0xfb);  // unmask IRQ 2
    machine_.outp(machine::port_vsync, 0);
    state.installed = true;
}

// The mask bit of IRQ 2 stays as it is.
void TickTimer::remove_tick_handler() {
    if (!state.installed) return;
    machine_.dos_set_vector(vsync_interrupt, state.previous_vector);
    state.installed = false;
}

void TickTimer::tick_handler(void* context) {
    auto& timer = *static_cast<TickTimer*>(context);
    timer.state.tick_counter = uint8_t(timer.state.tick_counter + 1);
    timer.state.previous_vector.call();  // the previous owner ends the interrupt
    timer.machine_.outp(machine::port_vsync, 0);
}

void TickTimer::advance_countdown(int16_t* countdown) {
    const uint8_t now = state.tick_counter;
    if (now == state.last_tick) return;
    int elapsed = now - state.last_tick;
    // The count wraps at 256: from 250 to 4 the difference is -246, and adding 256 gives 10 ticks.
    if (elapsed < 0) elapsed += 256;
    if (countdown && *countdown != 0) {
        const int left = *countdown - elapsed;
        *countdown = int16_t(left < 0 ? 0 : left);
    }
    // Ticks are used up even with a null or zero countdown, so one started later is not charged
    // for them.
    state.last_tick = now;
}

void TickTimer::poll_tick(int16_t* countdown) {
    if (state.software_tick_divisor != 0) {
        state.software_poll_counter = int16_t(state.software_poll_counter + 1);
        if (state.software_poll_counter >= state.software_tick_divisor) {
            state.tick_counter = uint8_t(state.tick_counter + 1);
            state.software_poll_counter = 0;
        }
    }
    advance_countdown(countdown);
}

}  // namespace pc98
