// The analog palette: one entry type for every layer, the digital colours a new machine shows
// and the palette chip's registers.
#pragma once

#include <array>
#include <cstdint>

namespace machine {

// A colour as levels of `Bits` bits, in the order of the palette ports: green, red, blue. Its
// fields are levels and nothing else; what a file marks beside them is the file's.
template <int Bits>
struct Levels {
    static_assert(Bits == 4 || Bits == 8);
    static constexpr uint8_t top = uint8_t((1 << Bits) - 1);
    uint8_t green = 0, red = 0, blue = 0;

    // The one conversion to and from 8-bit colour: a level spreads over the byte (a 4-bit n is
    // n * 17, so 15 is 255), and a byte keeps its high bits.
    static constexpr uint8_t to_8bit(uint8_t level) { return uint8_t(level * (255 / top)); }
    static constexpr uint8_t from_8bit(uint8_t byte) { return uint8_t(byte >> (8 - Bits)); }
    bool operator==(const Levels&) const = default;
};

// One entry of the 16-colour palette, levels 0..15.
using PaletteEntry = Levels<4>;
static_assert(sizeof(PaletteEntry) == 3);  // files and DOS memory hold entries byte for byte

using Palette16 = std::array<PaletteEntry, 16>;

// One entry of the 256-colour palette, levels 0..255: the 16-colour palette's registers are
// a set of their own beside it.
using PaletteEntry256 = Levels<8>;
static_assert(sizeof(PaletteEntry256) == 3);
using Palette256 = std::array<PaletteEntry256, 256>;

// A whole entry through the one conversion of its levels.
constexpr PaletteEntry256 to_8bit(const PaletteEntry& e) {
    return {PaletteEntry::to_8bit(e.green), PaletteEntry::to_8bit(e.red),
            PaletteEntry::to_8bit(e.blue)};
}
constexpr PaletteEntry from_8bit(const PaletteEntry256& e) {
    return {PaletteEntry::from_8bit(e.green), PaletteEntry::from_8bit(e.red),
            PaletteEntry::from_8bit(e.blue)};
}

// The digital colours: blue = bit 0, red = bit 1, green = bit 2 of the index, at level 7 below
// index 8 and level 15 from 8 on; 0 and 8 are black.
constexpr Palette16 digital_colors = [] {
    Palette16 table{};
    for (int i = 0; i < 16; ++i) {
        uint8_t level = i < 8 ? 7 : 15;
        table[i] = {uint8_t(i & 4 ? level : 0), uint8_t(i & 2 ? level : 0),
                    uint8_t(i & 1 ? level : 0)};
    }
    return table;
}();

// The 256-colour palette of a new machine: the digital colours at 8 bits, then black.
constexpr Palette256 digital_colors_256 = [] {
    Palette256 table{};
    for (int i = 0; i < 16; ++i) table[i] = to_8bit(digital_colors[i]);
    return table;
}();

// port 0xa8 entry number, 0xaa green, 0xac red, 0xae blue. On the 16-colour screen they reach
// `entries` (entry number modulo 16, levels 0..15, shown through to_8bit); on the 256-colour
// screen `entries256` (entry number 0..255, levels 0..255, shown as they are).
struct Palette {
    uint8_t index = 0;
    Palette16 entries = digital_colors;
    Palette256 entries256 = digital_colors_256;

    PaletteEntry& current() { return entries[index & 15]; }
    PaletteEntry256& current256() { return entries256[index]; }
    template <class A>
    void fields(A& a) {
        a(index);
        entry_fields(entries, a);
    }
    // The 256 entries, kept by the image since the 256-colour screen came.
    template <class A>
    void fields256(A& a) {
        entry_fields(entries256, a);
    }

  private:
    template <class Entries, class A>
    static void entry_fields(Entries& list, A& a) {
        for (auto& e : list) {
            a(e.green);
            a(e.red);
            a(e.blue);
        }
    }
};

}  // namespace machine
