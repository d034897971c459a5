// A colour entry of a palette record, and the one reading and writing of its bytes that every
// reader of KCF files shares.
#pragma once

#include <array>
#include <cstdint>

#include "kcf/header.h"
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

// The levels of an entry: at 12 bits the green byte's low nibble (its marks are no level), at
// any other bits the high nibble of each byte.
constexpr machine::PaletteEntry decode_entry(const uint8_t* entry, uint8_t bits) {
    using machine::PaletteEntry;
    const auto [red, green, blue] = read_entry(entry, bits);
    if (bits == 12) return {uint8_t(green & 0x0f), red, blue};
    return {PaletteEntry::from_8bit(green), PaletteEntry::from_8bit(red),
            PaletteEntry::from_8bit(blue)};
}

// The levels of an entry as the 256-colour screen shows them: a 12-bit entry's levels spread
// over the byte, any other entry's bytes as they are.
constexpr machine::PaletteEntry256 decode_entry_8bit(const uint8_t* entry, uint8_t bits) {
    if (bits == 12) return machine::to_8bit(decode_entry(entry, bits));
    const auto [red, green, blue] = read_entry(entry, bits);
    return {green, red, blue};
}

// A 12-bit entry takes the levels as they are, without marks; any other spreads them to 8 bits.
constexpr void encode_entry(const machine::PaletteEntry& color, uint8_t bits, uint8_t* entry) {
    using machine::PaletteEntry;
    if (bits == 12) {
        write_entry({color.red, color.green, color.blue}, bits, entry);
    } else {
        write_entry({PaletteEntry::to_8bit(color.red), PaletteEntry::to_8bit(color.green),
                     PaletteEntry::to_8bit(color.blue)},
                    bits, entry);
    }
}

// 8-bit levels into an entry: a 12-bit entry takes their high bits, any other the bytes as they
// are.
constexpr void encode_entry_8bit(const machine::PaletteEntry256& color, uint8_t bits,
                                 uint8_t* entry) {
    if (bits == 12) {
        encode_entry(machine::from_8bit(color), bits, entry);
    } else {
        write_entry({color.red, color.green, color.blue}, bits, entry);
    }
}

// Bit 7 of a 12-bit entry's green byte marks an entry that holds no colour. Other layouts have
// no such mark.
constexpr uint8_t empty_mark = 0x80;
constexpr bool marked_empty(const uint8_t* entry, uint8_t bits) {
    return bits == 12 && (read_entry(entry, bits)[1] & empty_mark) != 0;
}

// The bytes of an entry that holds no colour: 0x80 each (at 12 bits the mark, red 8 and blue 0;
// at 24 bits they read back as level 8).
constexpr void encode_empty(uint8_t bits, uint8_t* entry) {
    write_entry(bits == 12 ? StoredEntry{0x08, empty_mark, 0x00}
                           : StoredEntry{empty_mark, empty_mark, empty_mark},
                bits, entry);
}

}  // namespace kcf
