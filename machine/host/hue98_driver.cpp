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

// The bytes of the block at `block` that its control block gives it, at most those of the
// 256-colour form; 0 where there is no block.
uint32_t readable_bytes(Machine& machine, FarPtr block) {
    if (block.is_null() || block.offset != 0 || block.segment == 0) return 0;
    const uint8_t* control =
        machine.far_bytes(FarPtr{uint16_t(block.segment - 1), 0}, control_block_bytes);
    if (!control) return 0;
    const uint32_t bytes =
        uint32_t(memory_block(uint16_t(block.segment - 1), control).paragraphs) * 16;
    return std::min(bytes, hue98_block256_bytes);
}

Hue98 read_hue98(Machine& machine, FarPtr block) {
    if (block.is_null()) return read_hue98(nullptr);
    const uint8_t* head = machine.far_bytes(block, hue98_block_bytes);
    if (!head || hue98_form_bytes(head) != hue98_block256_bytes) return read_hue98(head);
    const uint32_t bytes = readable_bytes(machine, block);
    return read_hue98(machine.far_bytes(block, bytes), bytes);
}

namespace {

// A new block of `bytes` that owns itself, as a program that stays resident does, so no
// program's end frees it, with the signature and zeros after it; null when DOS has no room.
FarPtr new_block(Machine& machine, uint32_t bytes) {
    const uint16_t segment = machine.dos_allocate(uint16_t((bytes + 15) / 16));
    uint8_t* control =
        segment ? machine.far_bytes(FarPtr{uint16_t(segment - 1), 0}, control_block_bytes)
                : nullptr;
    if (!control) return FarPtr{};
    control[1] = uint8_t(segment);
    control[2] = uint8_t(segment >> 8);
    uint8_t* block = machine.far_bytes(FarPtr{segment, 0}, bytes);
    std::fill(block, block + bytes, 0);
    std::copy(hue98_signature.begin(), hue98_signature.end(), block);
    return FarPtr{segment, 0};
}

}  // namespace

FarPtr install_hue98(Machine& machine, const Hue98& driver, std::string& error) {
    const uint32_t bytes = driver.block_bytes();
    const uint32_t paragraphs = (bytes + 15) / 16;
    FarPtr block;
    if (const auto found = find_hue98_block(machine).block) {
        block = FarPtr{found->block(), 0};
        if (found->paragraphs < paragraphs) {
            // A driver's own block grows into a new one for the 256-colour form; the old one loses
            // its signature before it is freed, so that no later block is taken for the driver.
            // A block that carries the signature but is someone else's would have its neighbour
            // overwritten.
            const bool own = found->owner == found->block();
            if (!own || found->paragraphs < (hue98_block_bytes + 15) / 16) {
                error = "the palette driver's block is too small to hold its palette";
                return FarPtr{};
            }
            const FarPtr grown = new_block(machine, bytes);
            if (grown.is_null()) {
                error = "no room in DOS memory for the palette driver's 256 colours";
                return FarPtr{};
            }
            machine.far_bytes(block, 1)[0] = 0;
            machine.dos_free(block.segment);
            block = grown;
        }
    } else {
        block = new_block(machine, bytes);
        if (block.is_null()) {
            error = "no room in DOS memory for the palette driver";
            return FarPtr{};
        }
    }
    uint8_t* at = machine.far_bytes(block, bytes);
    at[hue98_brightness_at] = driver.brightness;
    at[hue98_form_at] = uint8_t(bytes);
    at[hue98_form_at + 1] = uint8_t(bytes >> 8);
    std::memcpy(at + hue98_palette_at, driver.palette.data(), sizeof driver.palette);
    if (driver.palette256)
        std::memcpy(at + hue98_palette256_at, driver.palette256->data(), sizeof(Palette256));
    return block;
}

}  // namespace machine
