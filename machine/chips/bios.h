// The CRT BIOS (interrupt 18h): the calls that show the graphics and set their area.
#pragma once

#include <cstdint>

#include "machine/chips/chips.h"

namespace machine {

// Registers of a software interrupt (interrupt 18h and 33h).
struct Regs {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
};

// AH = 40h shows the graphics, 41h hides them, 42h sets the display area (CH). False for a
// call the model lacks.
bool crt_bios(Crt& crt, const Regs& regs);

}  // namespace machine
