// The graphics charger: the plane write unit in front of the four graphics planes. Its own
// header, apart from the other chips, because the inline plane calls of Machine read it.
#pragma once

#include <array>
#include <cstdint>

#include "machine/chips/planes.h"

namespace machine {

// What a GRCG write of a byte does to a word of the planes: the bits it sets and their values.
struct WordWrite {
    uint32_t bits;
    uint32_t value;
};

// port 0x7c, mode: bit 7 on, bit 6 read-modify-write (else tile write), bits 3-0 plane disabled
// port 0x7e, tiles: one plane per write, in plane order; a mode write restarts the turn
struct Grcg {
    uint8_t mode = 0;
    std::array<uint8_t, 4> tile{};
    uint8_t tile_turn = 0;

    bool on() const { return (mode & 0x80) != 0; }
    bool read_modify_write() const { return (mode & 0x40) != 0; }
    bool plane_enabled(int plane) const { return (mode & (1 << plane)) == 0; }
    // On, read-modify-write, all four planes enabled: how every drawing routine sets it.
    bool drawing_all_planes() const { return (mode & 0xcf) == 0xc0; }
    // The tiles as a word of the interleaved planes: tile p in the lane of plane p.
    uint32_t tile_word() const {
        return uint32_t(tile[0]) | uint32_t(tile[1]) << 8 | uint32_t(tile[2]) << 16 |
               uint32_t(tile[3]) << 24;
    }
    // The lanes of the enabled planes.
    uint32_t enabled_lanes() const {
        uint32_t lanes = 0;
        for (int p = 0; p < 4; ++p)
            if (plane_enabled(p)) lanes |= plane_lane(p);
        return lanes;
    }
    // With the GRCG off the byte itself reaches plane 0. Read-modify-write sets the mask's bits
    // of each tile; tile write sets the tiles whole.
    WordWrite word_write(uint8_t mask) const {
        if (!on()) return {plane_lane(0), mask};
        const uint32_t lanes = enabled_lanes();
        return {read_modify_write() ? lanes & every_lane(mask) : lanes, tile_word()};
    }
    void write_mode(uint8_t value) {
        mode = value;
        tile_turn = 0;
    }
    void write_tile(uint8_t value) {
        tile[tile_turn] = value;
        tile_turn = uint8_t((tile_turn + 1) & 3);
    }
    template <class A>
    void fields(A& a) {
        a(mode);
        a(tile);
        a(tile_turn);
    }
};

}  // namespace machine
