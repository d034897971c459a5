#include "vintra/origin_pixel.h"

#include <utility>

namespace vintra {

int16_t origin_pixel(machine::Machine& m) {
    return int16_t(machine::pixel_index(
        [&](int plane, uint16_t offset) { return m.vram_read(plane, offset); }, 0, 0));
}

std::optional<int16_t> boot_origin_pixel() {
    machine::Boot booted = machine::boot("vintra", false);
    if (booted.status != 0 || !booted.machine) return std::nullopt;
    int16_t index = origin_pixel(*booted.machine);
    machine::shutdown(std::move(booted.machine), 0);
    return index;
}

}  // namespace vintra
