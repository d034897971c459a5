// The resident palette driver hue98: the layout of its block in DOS memory.
//
// Block layout: signature "hue98 grb" and a zero byte at 0, brightness percent at 10, five
// bytes of the driver's own at 11, the palette at 16 as 16 entries of green, red, blue levels.
// Of the driver's own bytes, 11 and 12 name the form of the block as its size in bytes, a
// little-endian word: 832 is the 256-colour form, which holds after the 64 bytes of the
// 16-colour form the 256 entries of the 256-colour screen at 64, green, red, blue levels 0..255;
// any other value (64, or the 0 of a block written before the 256-colour form) is the
// 16-colour form of 64 bytes.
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
constexpr uint32_t hue98_form_at = 11;
constexpr uint32_t hue98_palette_at = 16;
constexpr uint32_t hue98_block_bytes = 64;  // the 16-colour form
constexpr uint32_t hue98_palette256_at = 64;
constexpr uint32_t hue98_block256_bytes = hue98_palette256_at + sizeof(Palette256);  // 832

struct Hue98 {
    uint8_t brightness = 100;
    Palette16 palette{};
    std::optional<Palette256> palette256;  // the 256-colour form's entries

    uint32_t block_bytes() const { return palette256 ? hue98_block256_bytes : hue98_block_bytes; }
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

// The form the block at `block` names: its size in bytes, hue98_block256_bytes or
// hue98_block_bytes.
uint32_t hue98_form_bytes(const uint8_t* block);

// Brightness and palette from a block of which `bytes` can be read, and the 256 entries where it
// is of the 256-colour form and holds them; 100 and a zero palette for null, where there is no
// block.
Hue98 read_hue98(const uint8_t* block, uint32_t bytes = hue98_block_bytes);

// The palette at a brightness, as the driver keeps it in force: each level * percent / 100;
// the same for the 256 entries, a 16-colour driver's none.
Palette16 hue98_shown_palette(const Hue98& driver);
Palette256 hue98_shown_palette256(const Hue98& driver);

}  // namespace machine
