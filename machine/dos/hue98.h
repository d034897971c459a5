// The resident palette driver hue98: the layout of its block in DOS memory.
//
// Block layout: signature "hue98 grb" and a zero byte at 0, brightness percent at 10, five
// bytes of the driver's own at 11, the palette at 16 as 16 entries of green, red, blue levels.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "machine/chips/palette.h"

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

// The palette at a brightness, as the driver keeps it in force: each level * percent / 100.
Palette16 hue98_shown_palette(const Hue98& driver);

}  // namespace machine
