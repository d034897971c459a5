// A colour entry of a palette record, and the one reading and writing of its bytes that every
// reader of KCF files shares.
#pragma once

#include <array>
#include <cstdint>

#include "kcf/levels.h"
#include "machine/chips/palette.h"

namespace kcf {

// An entry as its bytes hold it: red, green, blue. At 12 bits red and blue are 4-bit levels and
// green is the entry's second byte whole: its high nibble carries the marks (the filter's
// inherit mark, the editor's empty mark in bit 7). At any other bits the three are the entry's
// first three bytes.
using StoredEntry = std::array<uint8_t, 3>;

// A 12-bit entry is red << 4 | blue, then the green byte; any other entry is red, green, blue,
// the bytes an entry lacks read as 0 and bytes beyond the third ignored.
constexpr StoredEntry read_entry(const uint8_t* entry, uint8_t bits) {
    if (bits == 12) return {uint8_t(entry[0] >> 4), entry[1], uint8_t(entry[0] & 0x0f)};
    const uint32_t size = entry_bytes(bits);
    return {size > 0 ? entry[0] : uint8_t(0), size > 1 ? entry[1] : uint8_t(0),
            size > 2 ? entry[2] : uint8_t(0)};
}

// The reverse of read_entry over entry_bytes(bits) bytes; bytes beyond the third are written as
// 0. At 12 bits red and blue are not cut to nibbles: a caller gives levels that fit.
constexpr void write_entry(const StoredEntry& stored, uint8_t bits, uint8_t* entry) {
    const auto [red, green, blue] = stored;
    if (bits == 12) {
        entry[0] = uint8_t((red << 4) | blue);
        entry[1] = green;
        return;
    }
    const uint32_t size = entry_bytes(bits);
    for (uint32_t j = 0; j < size; ++j) entry[j] = j < 3 ? stored[j] : 0;
}

// A 12-bit entry as it stands, its green byte whole so that an empty mark survives; the 8-bit
// levels of any other entry keep their high nibble.
constexpr machine::PaletteEntry decode_entry(const uint8_t* entry, uint8_t bits) {
    const auto [red, green, blue] = read_entry(entry, bits);
    if (bits == 12) return {green, red, blue};
    return {level_from_8bit(green), level_from_8bit(red), level_from_8bit(blue)};
}

// A 12-bit entry takes the levels as they are; any other spreads them to 8 bits.
constexpr void encode_entry(const machine::PaletteEntry& color, uint8_t bits, uint8_t* entry) {
    if (bits == 12) {
        write_entry({color.red, color.green, color.blue}, bits, entry);
    } else {
        write_entry(
            {level_to_8bit(color.red), level_to_8bit(color.green), level_to_8bit(color.blue)}, bits,
            entry);
    }
}

}  // namespace kcf
