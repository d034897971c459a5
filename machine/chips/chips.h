// The PC-9801 chips the programs touch, as plain register structs (the GRCG in grcg.h, the
// palette in palette.h, the planes in planes.h, the PC-9821's packed screen in packed.h). Each
// lists its image fields once in `fields`, which serves both writing and reading the image.
#pragma once

#include <array>
#include <cstdint>

#include "machine/chips/grcg.h"
#include "machine/chips/packed.h"
#include "machine/chips/palette.h"
#include "machine/chips/planes.h"
#include "machine/chips/screen.h"

namespace machine {

// port 0x68, mode flip-flop 1: bits 3-1 select a flag, bit 0 its value
// port 0x6a, mode flip-flop 2: bits 7-1 select a flag, bit 0 its value (flag 0 = analog colours;
//   flag 3, 07h/06h, allows the extended modes to change; flag 16, 21h/20h, the 256-colour
//   screen, taken only while flag 3 allows it)
// port 0xa4 display page, 0xa6 drawing page; BIOS 40h shows the graphics, 42h sets the area (CH)
// port 0x64: any write arms the vertical-sync interrupt
struct Crt {
    static constexpr int flag_extended_change = 3;
    static constexpr int flag_256_colours = 16;
    std::array<uint8_t, 8> mode1{};
    std::array<uint8_t, 128> mode2{};
    uint8_t display_page = 0;
    uint8_t drawing_page = 0;
    uint8_t graphics_shown = 0;
    uint8_t display_area = 0;
    uint8_t vsync_armed = 0;

    void write_mode1(uint8_t value) { mode1[(value >> 1) & 7] = value & 1; }
    void write_mode2(uint8_t value) {
        const int flag = value >> 1;
        if (flag == flag_256_colours && !mode2[flag_extended_change]) return;
        mode2[flag] = value & 1;
    }
    ScreenMode screen() const {
        return mode2[flag_256_colours] ? ScreenMode::colours256 : ScreenMode::colours16;
    }
    template <class A>
    void fields(A& a) {
        a(mode1);
        a(mode2);
        a(display_page);
        a(drawing_page);
        a(graphics_shown);
        a(display_area);
        a(vsync_armed);
    }
};

// port 0x02, master interrupt mask: bit 2 = IRQ 2 (vertical retrace), 1 = masked
// port 0x00, command: 0x20 ends the interrupt in service
struct Pic {
    uint8_t mask = 0x04;
    uint8_t in_service = 0;

    bool retrace_unmasked() const { return (mask & 0x04) == 0; }
    void write_command(uint8_t value) {
        if (value == 0x20) in_service = 0;
    }
    template <class A>
    void fields(A& a) {
        a(mask);
        a(in_service);
    }
};

// The chips of one machine.
struct Chips {
    Planes planes;
    PackedScreen packed;
    Grcg grcg;
    Palette palette;
    Crt crt;
    Pic pic;
    bool screen_changed = true;  // what the screen shows changed since the last present
};

}  // namespace machine
