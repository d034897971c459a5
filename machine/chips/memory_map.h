// What a physical address of graphics memory reaches, on either screen.
//
// 16 colours: the planes at A8000h, B0000h, B8000h and E0000h, 32 KB each (plane_segments).
// 256 colours: the bank windows at A8000h and B0000h, 32 KB each, on the packed screen at the
// banks E0004h and E0006h choose; the registers in E0000h..E7FFFh (packed.h); the linear window
// of 512 KB at F00000h while E0102h is 01h. The windows reach pixels only while E0100h is 00h,
// and no window reaches past the screen's 256,000 bytes. B8000h holds nothing there.
#pragma once

#include <cstdint>

#include "machine/chips/chips.h"

namespace machine {

struct MemoryTarget {
    enum class Kind : uint8_t { nothing, plane, packed, packed_register };
    Kind kind = Kind::nothing;
    int plane = 0;        // of a plane
    uint32_t offset = 0;  // into the plane or the packed screen
};

MemoryTarget decode_memory(const Chips& chips, uint32_t address);

}  // namespace machine
