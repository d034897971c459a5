// The resident palette driver hue98: its block in DOS memory, found by walking the chain of
// memory control blocks, and installed or updated by the host tool.
//
// Block layout: signature "hue98 grb" and a zero byte at 0, brightness percent at 10, five
// bytes of the driver's own at 11, the palette at 16 as 16 entries of green, red, blue levels.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "machine/machine.h"

namespace machine {

constexpr std::array<uint8_t, 10> hue98_signature{'h', 'u', 'e', '9', '8', ' ', 'g', 'r', 'b', 0};
constexpr uint32_t hue98_brightness_at = 10;
constexpr uint32_t hue98_palette_at = 16;
constexpr uint32_t hue98_block_bytes = 64;

// Green, red, blue levels of the 16 entries.
using Hue98Palette = std::array<std::array<uint8_t, 3>, 16>;

struct Hue98 {
    uint8_t brightness = 100;
    Hue98Palette palette{};
};

// One memory control block of the chain.
struct MemoryBlock {
    uint16_t segment = 0;  // of the control block; its memory starts at segment + 1
    char kind = 0;         // 'M', or 'Z' for the last
    uint16_t owner = 0;    // 0 = free
    uint16_t paragraphs = 0;
};

// The chain from its first block. `broken` is set when a block is neither 'M' nor 'Z' or the
// chain leaves conventional memory; the list then ends before that block.
struct MemoryChain {
    std::vector<MemoryBlock> blocks;
    bool broken = false;
};
MemoryChain memory_chain(Machine& machine);

// The driver's block, the way the editor finds it: the first block after the first one whose
// owner is not 0 and whose memory starts with the signature. Null when there is none.
FarPtr find_hue98(Machine& machine);

Hue98 read_hue98(Machine& machine, FarPtr block);

// Writes brightness and palette into the driver's block, allocating it first when the driver
// is not installed; the new block owns itself, as a program that stays resident does, so no
// program's end frees it. Null with a message when DOS has no room.
FarPtr install_hue98(Machine& machine, const Hue98& driver, std::string& error);

// The palette at a brightness, as the driver keeps it in force: each level * percent / 100.
Hue98Palette hue98_shown_palette(const Hue98& driver);

}  // namespace machine
