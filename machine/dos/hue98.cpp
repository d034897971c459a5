#include "machine/dos/hue98.h"

#include <cstring>

namespace machine {

Hue98Search find_hue98_block(FarPtr list_of_lists, const FarReader& read) {
    Hue98Search search;
    const std::optional<uint16_t> first = first_control_block(list_of_lists, read);
    const uint8_t* first_block = first ? read(FarPtr{*first, 0}, control_block_bytes) : nullptr;
    if (!first_block) {
        search.chain_broken = true;
        return search;
    }
    const uint32_t next = uint32_t(*first) + memory_block(*first, first_block).paragraphs + 1;
    const ChainEnd end = walk_memory_chain(
        next,
        [&](uint16_t segment) {
            return read(FarPtr{segment, 0}, control_block_bytes);
        },
        [&](const MemoryBlock& block) {
            if (block.owner != 0 &&
                hue98_signature_at(read(FarPtr{block.block(), 0}, hue98_signature.size())))
                search.block = block;
            return !search.block;
        });
    search.chain_broken = end == ChainEnd::broken;
    return search;
}

Hue98 read_hue98(const uint8_t* block) {
    Hue98 driver;
    if (!block) return driver;
    driver.brightness = block[hue98_brightness_at];
    std::memcpy(driver.palette.data(), block + hue98_palette_at, sizeof driver.palette);
    return driver;
}

Palette16 hue98_shown_palette(const Hue98& driver) {
    auto scale = [&](uint8_t level) { return uint8_t(unsigned(level) * driver.brightness / 100); };
    Palette16 shown{};
    for (int i = 0; i < 16; ++i) {
        const PaletteEntry& e = driver.palette[i];
        shown[i] = {scale(e.green), scale(e.red), scale(e.blue)};
    }
    return shown;
}

}  // namespace machine
