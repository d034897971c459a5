// The resident palette driver hue98: the layout of its block in DOS memory.
//
// Block layout: signature "hue98 grb" and a zero byte at 0, brightness percent at 10, five
// bytes of the driver's own at 11, the palette at 16 as 16 entries of green, red, blue levels.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "machine/chips/palette.h"
#include "machine/dos/dos_memory.h"

namespace machine {

constexpr std::array<uint8_t, 10> hue98_signature{'h', 'u', 'e', '9', '8', ' ', 'g', 'r', 'b', 0};
constexpr uint32_t hue98_brightness_at = 10;
constexpr uint32_t hue98_palette_at = 16;
constexpr uint32_t hue98_block_bytes = 64;

struct Hue98 {
    uint8_t brightness = 100;
    Palette16 palette{};
};

// Whether the memory at `bytes` starts with the signature; false for null.
inline bool hue98_signature_at(const uint8_t* bytes) {
    return bytes && std::equal(hue98_signature.begin(), hue98_signature.end(), bytes);
}

// What the search for the driver's block found.
struct Hue98Search {
    std::optional<MemoryBlock> block;  // the driver's, when found
    bool chain_broken = false;         // a damaged control block ended the walk before it
    FarPtr address() const { return block ? FarPtr{block->block(), 0} : FarPtr{}; }
};

// The driver's block in the chain of memory control blocks. The first control block's segment is
// the word before the list of lists; that block is DOS's own and only its size is read, to step
// over it. The driver's is then the first block in chain order whose owner is not 0 and whose
// memory starts with the signature. The chain counts as broken where a word or block cannot be
// read, or a kind is neither 'M' nor 'Z', before the driver's block.
Hue98Search find_hue98_block(FarPtr list_of_lists, const FarReader& read);

// Brightness and palette from the block's first hue98_block_bytes; 100 and a zero palette for
// null, where there is no block.
Hue98 read_hue98(const uint8_t* block);

// The palette at a brightness, as the driver keeps it in force: each level * percent / 100.
Palette16 hue98_shown_palette(const Hue98& driver);

}  // namespace machine
