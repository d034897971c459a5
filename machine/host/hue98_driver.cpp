#include "machine/host/hue98_driver.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace machine {
namespace {

constexpr int control_block_bytes = 16;

bool read_control_block(Machine& machine, uint16_t segment, MemoryBlock& block) {
    const uint8_t* bytes = machine.far_bytes(FarPtr{segment, 0}, control_block_bytes);
    if (!bytes) return false;
    block.segment = segment;
    block.kind = char(bytes[0]);
    block.owner = uint16_t(bytes[1] | bytes[2] << 8);
    block.paragraphs = uint16_t(bytes[3] | bytes[4] << 8);
    return true;
}

uint16_t first_control_block(Machine& machine) {
    const FarPtr list = machine.dos_list_of_lists();
    const uint8_t* word = machine.far_bytes(FarPtr{list.segment, uint16_t(list.offset - 2)}, 2);
    return word ? uint16_t(word[0] | word[1] << 8) : 0;
}

}  // namespace

MemoryChain memory_chain(Machine& machine) {
    MemoryChain chain;
    uint32_t segment = first_control_block(machine);
    MemoryBlock block;
    while (true) {
        if (segment > 0xffff || !read_control_block(machine, uint16_t(segment), block) ||
            (block.kind != 'M' && block.kind != 'Z')) {
            chain.broken = true;
            return chain;
        }
        chain.blocks.push_back(block);
        if (block.kind == 'Z') return chain;
        segment += block.paragraphs + 1u;
    }
}

namespace {

std::optional<MemoryBlock> find_block(Machine& machine) {
    const MemoryChain chain = memory_chain(machine);
    for (std::size_t i = 1; i < chain.blocks.size(); ++i) {
        const MemoryBlock& block = chain.blocks[i];
        if (block.owner == 0) continue;
        const uint8_t* bytes =
            machine.far_bytes(FarPtr{uint16_t(block.segment + 1), 0}, hue98_signature.size());
        if (bytes && std::equal(hue98_signature.begin(), hue98_signature.end(), bytes))
            return block;
    }
    return std::nullopt;
}

}  // namespace

FarPtr find_hue98(Machine& machine) {
    const auto block = find_block(machine);
    return block ? FarPtr{uint16_t(block->segment + 1), 0} : FarPtr{};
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
        block = FarPtr{uint16_t(found->segment + 1), 0};
    } else {
        const uint16_t segment = machine.dos_allocate(paragraphs);
        uint8_t* control =
            segment ? machine.far_bytes(FarPtr{uint16_t(segment - 1), 0}, 16) : nullptr;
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
