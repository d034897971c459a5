// Level conversions between file colours and the 4-bit analog palette, and entry sizes.
#pragma once

#include <cstdint>

namespace kcf {

// An 8-bit level keeps its high nibble.
constexpr uint8_t level_from_8bit(uint8_t n) {
    return uint8_t(n >> 4);
}
// A 4-bit level spreads over both nibbles (n * 17); a stored byte above 15 is kept to 8 bits.
constexpr uint8_t level_to_8bit(uint8_t n) {
    return uint8_t((n << 4) | n);
}

// Bytes a colour entry takes: 2 at 12 bits, 3 at 24 bits.
constexpr uint32_t entry_bytes(uint8_t bits) {
    return (uint32_t(bits) + 7) >> 3;
}
constexpr uint32_t record_bytes(uint8_t bits, uint16_t colors) {
    return entry_bytes(bits) * colors;
}

}  // namespace kcf
