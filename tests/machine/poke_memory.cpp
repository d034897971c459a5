// A child program for the tests of a parent that runs one: it writes BYTE at each linear
// ADDRESS of DOS memory, wherever that lies, and the same byte at the start of plane 0, so that
// the parent sees that it ran; then it ends and writes the image back.
// Usage: poke_memory BYTE ADDRESS...
#include <cstdint>
#include <cstdlib>

#include "machine/host/machine.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    machine::Boot booted = machine::boot("poke_memory", true);
    if (booted.status != 0) return booted.status;
    machine::Machine& m = *booted.machine;
    const auto value = uint8_t(std::strtoul(argv[1], nullptr, 0));
    for (int i = 2; i < argc; ++i) {
        const unsigned long at = std::strtoul(argv[i], nullptr, 0);
        uint8_t* byte = m.far_bytes({uint16_t(at >> 4), uint16_t(at & 15)}, 1);
        if (!byte) return machine::shutdown(std::move(booted.machine), 2);
        *byte = value;
    }
    m.vram_write(0, 0, value);
    return machine::shutdown(std::move(booted.machine), 0);
}
