// The tick counter driven by the vertical-sync interrupt (0Ah), or by polls when a software
// divisor is set, and the countdowns that consume it.
#pragma once

#include <cstdint>

#include "machine/host/machine.h"

namespace pc98 {

constexpr uint8_t vsync_interrupt = 0x0a;

struct TickTimerState {
    uint8_t tick_counter = 0;  // written only by the handler or the software tick
    uint8_t last_tick = 0;     // tick value last seen by advance_countdown
    machine::InterruptVector previous_vector{};
    bool installed = false;
    int16_t software_tick_divisor = 0;  // -w; 0 selects the vertical-sync interrupt
    int16_t software_poll_counter = 0;
};

class TickTimer {
  public:
    explicit TickTimer(machine::Machine& machine) : machine_(machine) {}
    ~TickTimer();  // removes a handler that is still installed
    TickTimer(const TickTimer&) = delete;
    TickTimer& operator=(const TickTimer&) = delete;

    // Does nothing while a software divisor is set or the handler is already installed.
    void install_tick_handler();
    void remove_tick_handler();
    // Subtracts the ticks elapsed since the last change seen, stopping at 0.
    void advance_countdown(int16_t* countdown);
    // Called on every poll of the event queue: the software tick, then the countdown advances.
    void poll_tick(int16_t* countdown);

    TickTimerState state;

  private:
    static void tick_handler(void* context);
    machine::Machine& machine_;
};

}  // namespace pc98
