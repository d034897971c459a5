// Test helpers that put a resident palette driver's data block into a machine's DOS memory.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "kolva/bank/palette_store.h"
#include "machine/dos/hue98.h"
#include "machine/host/hue98_driver.h"
#include "machine/host/machine.h"

namespace kolva::testing {

constexpr uint16_t resident_owner = 0x0008;  // an owner that is not the running program

inline uint16_t read_word(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
inline void write_word(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v & 0xff);
    p[1] = uint8_t(v >> 8);
}

inline uint8_t* control_block(machine::Machine& m, uint16_t memory_segment) {
    return m.far_bytes({uint16_t(memory_segment - 1), 0}, 16);
}

// Segment of the control block of the last block of the chain.
inline uint16_t last_control_block(machine::Machine& m) {
    const machine::MemoryChain chain = machine::memory_chain(m);
    return chain.blocks.empty() ? 0 : chain.blocks.back().segment;
}

struct DriverBlock {
    uint8_t brightness = 100;
    machine::Palette16 palette{};
    bool signature_zero = true;  // false: the signature text is followed by another byte
    uint16_t owner = resident_owner;
    bool last_in_chain = false;  // take the whole free block at the end of the chain
};

// Allocates a block, fills it as the driver would and sets its owner; returns its segment.
inline uint16_t install_driver_block(machine::Machine& m, const DriverBlock& d) {
    uint16_t paragraphs = 4;
    if (d.last_in_chain) {
        const uint8_t* last = m.far_bytes({last_control_block(m), 0}, 16);
        paragraphs = read_word(last + 3);
    }
    uint16_t segment = m.dos_allocate(paragraphs);
    if (segment == 0) return 0;
    uint8_t* block = m.far_bytes({segment, 0}, machine::hue98_block_bytes);
    std::memset(block, 0, machine::hue98_block_bytes);
    std::copy(machine::hue98_signature.begin(), machine::hue98_signature.end(), block);
    if (!d.signature_zero) block[machine::hue98_signature.size() - 1] = '!';
    block[machine::hue98_brightness_at] = d.brightness;
    std::memcpy(block + machine::hue98_palette_at, d.palette.data(), sizeof d.palette);
    write_word(control_block(m, segment) + 1, d.owner);
    return segment;
}

}  // namespace kolva::testing
