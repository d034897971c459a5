#include "machine/host/hue98_driver.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace machine {

FarReader far_reader(Machine& machine) {
    return [&machine](FarPtr at, uint32_t length) { return machine.far_bytes(at, length); };
}

MemoryChain memory_chain(Machine& machine) {
    MemoryChain chain;
    const FarReader read = far_reader(machine);
    const std::optional<uint16_t> first = first_control_block(machine.dos_list_of_lists(), read);
    chain.broken = !first || walk_memory_chain(
                                 *first,
                                 [&](uint16_t segment) {
                                     return read(FarPtr{segment, 0}, control_block_bytes);
                                 },
                                 [&](const MemoryBlock& block) {
                                     chain.blocks.push_back(block);
                                     return true;
                                 }) == ChainEnd::broken;
    return chain;
}

Hue98Search find_hue98_block(Machine& machine) {
    return find_hue98_block(machine.dos_list_of_lists(), far_reader(machine));
}

FarPtr find_hue98(Machine& machine) {
    return find_hue98_block(machine).address();
}

Hue98 read_hue98(Machine& machine, FarPtr block) {
    return read_hue98(block.is_null() ? nullptr : machine.far_bytes(block, hue98_block_bytes));
}

FarPtr install_hue98(Machine& machine, const Hue98& driver, std::string& error) {
    constexpr uint16_t paragraphs = (hue98_block_bytes + 15) / 16;
    FarPtr block;
    if (const auto found = find_hue98_block(machine).block) {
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
