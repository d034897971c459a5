// A program that changes the machine and never ends by itself: it draws one byte and polls the
// mouse until the machine ends it. With an input script the machine must end it after the
// script is used up, without writing the image back.
#include <cstdio>

#include "machine/host/machine.h"

int main() {
    machine::Boot booted = machine::boot("poll_forever", true);
    if (booted.status != 0) return booted.status;
    machine::Machine& m = *booted.machine;
    m.vram_write(0, 0, 0xff);
    try {
        for (;;) {
            machine::Regs poll{3};
            m.int33(poll);
            if (m.kbhit() && m.getch() == machine::key_escape) break;
        }
    } catch (const machine::ScriptEnded& ended) {
        return ended.status;
    }
    return machine::shutdown(std::move(booted.machine), 0);
}
