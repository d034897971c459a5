#include "machine/host/hue98_driver.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

namespace machine {
namespace {

uint16_t first_control_block(Machine& machine) {
    const FarPtr list = machine.dos_list_of_lists();
    const uint8_t* word = machine.far_bytes(FarPtr{list.segment, uint16_t(list.offset - 2)}, 2);
    return word ? uint16_t(word[0] | word[1] << 8) : 0;
}

ChainEnd walk_chain(Machine& machine, const MemoryBlockVisitor& visit) {
    return walk_memory_chain(
        first_control_block(machine),
        [&](uint16_t segment) {
            return machine.far_bytes(FarPtr{segment, 0}, control_block_bytes);
        },
        visit);
}

std::optional<MemoryBlock> find_block(Machine& machine) {
    std::optional<MemoryBlock> found;
    bool first = true;
    walk_chain(machine, [&](const MemoryBlock& block) {
        if (std::exchange(first, false) || block.owner == 0) return true;
        if (hue98_signature_at(machine.far_bytes(FarPtr{block.block(), 0}, hue98_signature.size())))
            found = block;
        return !found;
    });
    return found;
}

}  // namespace

MemoryChain memory_chain(Machine& machine) {
    MemoryChain chain;
    chain.broken = walk_chain(machine, [&](const MemoryBlock& block) {
                       chain.blocks.push_back(block);
                       return true;
                   }) == ChainEnd::broken;
    return chain;
}

FarPtr find_hue98(Machine& machine) {
    const auto block = find_block(machine);
    return block ? FarPtr{block->block(), 0} : FarPtr{};
}

Hue98 read_hue98(Machine& machine, FarPtr block) {
    Hue98 driver;
    const uint8_t* bytes = machine.far_bytes(block, hue98_block_bytes);
    if (!bytes) return driver;
    driver.brightness = bytes[hue98_brightness_at];
    std::memcpy(driver.palette.data(), bytes + hue98_palette_at, sizeof driver.palette);
    return driver;
}

FarPtr install_hue98(Machine& machine, const Hue98& driver, std::string& error) {
    constexpr uint16_t paragraphs = (hue98_block_bytes + 15) / 16;
    FarPtr block;
    if (const auto found = find_block(machine)) {
        // A block that carries the signature but is too small to hold the palette would
        // have its neighbour overwritten.
        if (found->paragraphs < paragraphs) {
            error = "the palette driver's block is too small to hold its palette";
            return FarPtr{};
        }
        block = FarPtr{found->block(), 0};
    } else {
        const uint16_t segment = machine.dos_allocate(paragraphs);
        uint8_t* control =
            segment ? machine.far_bytes(FarPtr{uint16_t(segment - 1), 0}, control_block_bytes)
                    : nullptr;
        if (!control) {
            error = "no room in DOS memory for the palette driver";
            return FarPtr{};
        }
        control[1] = uint8_t(segment);
        control[2] = uint8_t(segment >> 8);
        block = FarPtr{segment, 0};
        uint8_t* bytes = machine.far_bytes(block, hue98_block_bytes);
        std::fill(bytes, bytes + hue98_block_bytes, 0);
        std::copy(hue98_signature.begin(), hue98_signature.end(), bytes);
    }
    uint8_t* bytes = machine.far_bytes(block, hue98_block_bytes);
    bytes[hue98_brightness_at] = driver.brightness;
    std::memcpy(bytes + hue98_palette_at, driver.palette.data(), sizeof driver.palette);
    return block;
}

}  // namespace machine
