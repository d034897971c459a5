/*
 * Reads one pixel's colour index out of the planes; the boot variant starts a machine just for
 * that and shuts it down again.
 */
#include "vintra/origin_pixel.h"

#include <utility>

namespace vintra {

int16_t origin_pixel(machine::Machine& m) {
    const uint16_t offset = uint16_t(machine::plane_offset(0, 0));
    const uint8_t mask = machine::pixel_mask(0);
    int16_t index = 0;
    for (int plane = 0; plane < int(machine::plane_segments.size()); ++plane) {
        // With the bit set in planes 0 and 2 only, the index is 1 + 4 = 5.
        if (m.vram_read(plane, offset) & mask) index = int16_t(index | (1 << plane));
    }
    return index;
}

std::optional<int16_t> boot_origin_pixel() {
    machine::Boot booted = machine::boot("vintra", false);
    if (booted.status != 0 || !booted.machine) return std::nullopt;
    int16_t index = origin_pixel(*booted.machine);
    machine::shutdown(std::move(booted.machine), 0);
    return index;
}

}  // namespace vintra
