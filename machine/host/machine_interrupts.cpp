// The Machine's interrupts: the CRT BIOS, the mouse driver and the console keyboard.
#include <cstdio>
#include <string>

#include "machine/front_ends/front_end.h"
#include "machine/host/machine.h"
#include "machine/host/script.h"
#include "machine/host/state.h"

namespace machine {

// AH = 02h, the keyboard BIOS's shift state as the last look at the keyboard found it: AL bit 0
// while a Shift key is held (the model keeps no other key of the byte).
constexpr uint16_t shift_state_call = 0x02;

void Machine::int18(Regs& regs) {
    service();
    if (regs.ax >> 8 == shift_state_call) {
        regs.ax = uint16_t((regs.ax & 0xff00) | (state_->keyboard.shift ? 1 : 0));
        return;
    }
    if (!crt_bios(state_->crt, regs)) ++state_->unknown_port_accesses;  // a call the model lacks
}

bool Machine::pointing_device() const {
    return script_ || config_.pointing_device || front_end_->has_pointer();
}

// Thrown once: a poll while the program unwinds finds no input.
void Machine::end_of_script() {
    if (script_ended_) return;
    script_ended_ = true;
    end_program();
    std::fputs("input script ended\n", stderr);
    throw ScriptEnded{};
}

void Machine::script_poll() {
    if (script_->poll(*this) == Script::Poll::ended) end_of_script();
    service();
}

// With the real clock a poll that finds nothing new waits for the next retrace or host input,
// so an idle program sleeps instead of spinning.
void Machine::pointer_poll() {
    if (script_) {
        script_poll();
        return;
    }
    State& s = *state_;
    MouseDriver& mouse = s.mouse;
    auto sample_pointer = [&] {
        front_end_->pump(s.keyboard);
        if (!front_end_->has_pointer()) return false;
        PointerSample sample = front_end_->pointer();
        PointerSample before{mouse.x, mouse.y, mouse.buttons};
        mouse.x = sample.x;
        mouse.y = sample.y;
        mouse.buttons = sample.buttons;
        return !(sample == before);
    };
    if (!sample_pointer() && s.keyboard.empty() && !s.clock.is_virtual) {
        front_end_->wait(s.clock.next_retrace());
        sample_pointer();
    }
    service();
}

void Machine::int33(Regs& regs) {
    service();
    MouseDriver& mouse = state_->mouse;
    ++mouse.calls[regs.ax];
    switch (regs.ax) {
        case 0:
            mouse.show_counter = -1;
            if (pointing_device()) {
                regs.ax = 0xffff;
                regs.bx = 2;
            } else {
                regs.ax = 0;
                regs.bx = 0;
            }
            break;
        case 1:
            if (mouse.show_counter < 0) ++mouse.show_counter;
            break;
        case 2:
            if (mouse.show_counter > INT16_MIN) --mouse.show_counter;
            break;
        case 3:
            pointer_poll();
            regs.bx = mouse.buttons;
            regs.cx = uint16_t(mouse.x);
            regs.dx = uint16_t(mouse.y);
            break;
        default:
            break;
    }
    front_end_->show_cursor(mouse.shown());
    update_drawing_case();
}

bool Machine::kbhit() {
    service();
    if (!script_) front_end_->pump(state_->keyboard);
    return !state_->keyboard.empty();
}

void Machine::key_taken() {
    if (script_) script_->key_read(*this);
}

int Machine::getch() {
    service();
    State& s = *state_;
    while (s.keyboard.empty()) {
        if (script_) {
            // A program waiting for a key polls no mouse, so the wait itself takes the script's
            // pointer commands and waits up to the key: the run never stalls behind them.
            script_poll();
            if (script_ended_) return -1;
            continue;
        }
        front_end_->pump(s.keyboard);
        if (!s.keyboard.empty()) break;
        // Nothing can ever bring a key while time stands still.
        if (s.clock.is_virtual) return -1;
        front_end_->wait(s.clock.next_retrace());
        service();
    }
    int key = s.keyboard.take();
    key_taken();
    return key;
}

}  // namespace machine
