/*
 * Finds the driver's block in the chain of memory control blocks, decodes its bytes, and scales
 * its palettes to the brightness in force. The search yields a block whose address a caller can
 * read, and the bytes read there go to the decoder, whose result feeds the two palette functions.
 * No state is kept between calls.
 */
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
    // The sum is kept in 32 bits so that a size running past segment FFFFh reaches the walk as it
    // is and does not wrap to a low segment. From 0100h with 20h paragraphs the next block is at
    // 0121h.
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
            // Stopping at the match makes the walk end as stopped, so damage further along the
            // chain does not set chain_broken.
            return !search.block;
        });
    search.chain_broken = end == ChainEnd::broken;
    return search;
}

uint32_t hue98_form_bytes(const uint8_t* block) {
    const uint32_t named = uint32_t(block[hue98_form_at]) | uint32_t(block[hue98_form_at + 1]) << 8;
    return named == hue98_block256_bytes ? hue98_block256_bytes : hue98_block_bytes;
}

Hue98 read_hue98(const uint8_t* block, uint32_t bytes) {
    Hue98 driver;
    if (!block || bytes < hue98_block_bytes) return driver;
    driver.brightness = block[hue98_brightness_at];
    std::memcpy(driver.palette.data(), block + hue98_palette_at, sizeof driver.palette);
    // A block that names the 256-colour form but has fewer than 832 readable bytes still gives its
    // 16 colours.
    if (hue98_form_bytes(block) == hue98_block256_bytes && bytes >= hue98_block256_bytes) {
        driver.palette256.emplace();
        std::memcpy(driver.palette256->data(), block + hue98_palette256_at, sizeof(Palette256));
    }
    return driver;
}

namespace {

template <class Entry>
Entry at_brightness(const Entry& e, uint8_t brightness) {
    // The division rounds down: level 15 at 50 percent gives 7.
    auto scale = [&](uint8_t level) { return uint8_t(unsigned(level) * brightness / 100); };
    return {scale(e.green), scale(e.red), scale(e.blue)};
}

}  // namespace

Palette16 hue98_shown_palette(const Hue98& driver) {
    Palette16 shown{};
    for (int i = 0; i < 16; ++i) shown[i] = at_brightness(driver.palette[i], driver.brightness);
    return shown;
}

Palette256 hue98_shown_palette256(const Hue98& driver) {
    Palette256 shown{};
    if (!driver.palette256) return shown;
    for (int i = 0; i < 256; ++i)
        shown[i] = at_brightness((*driver.palette256)[i], driver.brightness);
    return shown;
}

}  // namespace machine
