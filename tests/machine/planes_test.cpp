#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "machine/chips/ports.h"
#include "machine/host/machine.h"
#include "machine/host/state.h"
#include "quiet_machine.h"
#include "tests/support/test_front_end.h"

namespace machine {
namespace {

using test_support::quiet_config;

uint8_t buf[16];  // host side of the block copies below: four planes of four bytes

void set_tiles(Machine& m, uint8_t mode, std::array<uint8_t, 4> tiles) {
    m.outp(machine::port_grcg_mode, mode);
    for (uint8_t t : tiles) m.outp(machine::port_grcg_tile, t);
}

TEST(Grcg, ReadModifyWriteSetsEachPlaneFromItsOwnTile) {
    Machine m(quiet_config());
    for (int p = 0; p < 4; ++p) m.state().planes.set_byte(p, 100, 0b1010'1010);
    set_tiles(m, 0xc0, {0xff, 0x00, 0xf0, 0x0f});
    m.grcg_write(100, 0b0011'1100);
    EXPECT_EQ(m.state().planes.byte(0, 100), 0b1011'1110);  // tile ff: mask bits set
    EXPECT_EQ(m.state().planes.byte(1, 100), 0b1000'0010);  // tile 00: mask bits cleared
    EXPECT_EQ(m.state().planes.byte(2, 100), 0b1011'0010);  // tile f0
    EXPECT_EQ(m.state().planes.byte(3, 100), 0b1000'1110);  // tile 0f
    EXPECT_EQ(m.bracket_violations(), 0u);
}

TEST(Grcg, ModeWriteRestartsTheTileTurn) {
    Machine m(quiet_config());
    m.outp(machine::port_grcg_mode, 0xc0);
    m.outp(machine::port_grcg_tile, 0x11);
    m.outp(machine::port_grcg_tile, 0x22);  // the turn is now at the third tile
    set_tiles(m, 0xc0, {0xa1, 0xa2, 0xa3, 0xa4});
    EXPECT_EQ(m.state().grcg.tile, (std::array<uint8_t, 4>{0xa1, 0xa2, 0xa3, 0xa4}));
    m.outp(machine::port_grcg_tile, 0xb1);  // a fifth tile write wraps round to plane 0
    EXPECT_EQ(m.state().grcg.tile[0], 0xb1);
}

TEST(Grcg, DisabledPlanesAreLeftAlone) {
    Machine m(quiet_config());
    set_tiles(m, 0xc0 | 0b0101, {0xff, 0xff, 0xff, 0xff});  // planes 0 and 2 off
    m.grcg_fill(10, 0xff, 4);
    EXPECT_EQ(m.state().planes.byte(0, 10), 0);
    EXPECT_EQ(m.state().planes.byte(1, 10), 0xff);
    EXPECT_EQ(m.state().planes.byte(2, 13), 0);
    EXPECT_EQ(m.state().planes.byte(3, 13), 0xff);
}

TEST(Grcg, TileWriteModeIgnoresTheWrittenByte) {
    Machine m(quiet_config());
    set_tiles(m, 0x80, {0x12, 0x34, 0x56, 0x78});
    m.vram_write(2, 5, 0x01);
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(m.state().planes.byte(p, 5), (std::array{0x12, 0x34, 0x56, 0x78}[p]));
}

// The block fill has its own paths for short and long spans, full masks and each mode.
TEST(Grcg, FillMatchesBytewiseWrites) {
    for (uint8_t mode : {0xc0, 0xc4, 0x80, 0x89})
        for (uint8_t mask : {0x00, 0x01, 0x80, 0x5a, 0xff})
            for (uint16_t count : {1, 5, 15, 16, 17, 64, 79}) {
                Machine fill(quiet_config()), single(quiet_config());
                for (Machine* m : {&fill, &single}) {
                    for (int p = 0; p < 4; ++p)
                        for (int i = 0; i < 100; ++i)
                            m->state().planes.set_byte(p, 200 + i, uint8_t(i * 37 + p));
                    set_tiles(*m, mode, {0x0f, 0xf0, 0xff, 0x00});
                }
                fill.grcg_fill(201, mask, count);
                for (int i = 0; i < count; ++i) single.grcg_write(uint16_t(201 + i), mask);
                EXPECT_TRUE(fill.state().planes == single.state().planes)
                    << "mode " << int(mode) << " mask " << int(mask) << " count " << count;
            }
}

// The GRCG's rule, byte by byte over the whole run: what every fill must come to.
std::array<Plane, 4> expected_fill(const std::array<Plane, 4>& before, uint8_t mode,
                                   const std::array<uint8_t, 4>& tiles, uint16_t offset,
                                   uint8_t mask, uint16_t count) {
    std::array<Plane, 4> after = before;
    for (uint32_t i = 0; i < std::min<uint32_t>(count, plane_bytes); ++i)
        for (int p = 0; p < 4; ++p) {
            if (mode & (1 << p)) continue;
            uint8_t& dst = after[p][(offset + i) % plane_bytes];
            dst = (mode & 0x40) ? uint8_t((dst & ~mask) | (tiles[p] & mask)) : tiles[p];
        }
    return after;
}

// Fills at every alignment of the start, of lengths around the store widths, and runs that wrap
// at the end of the plane, each with the cursor hidden and, through the checked path, shown.
TEST(Grcg, FillFollowsTheRuleAtEveryAlignmentAndAcrossTheWrap) {
    struct Run {
        uint16_t offset;
        uint16_t count;
    };
    std::vector<Run> runs;
    for (uint16_t offset = 0; offset < 17; ++offset)
        for (uint16_t count : {1, 15, 16, 17, 31, 33, 78, 100}) runs.push_back({offset, count});
    for (uint16_t offset : {plane_bytes - 40, plane_bytes - 1, 2 * plane_bytes - 3})
        for (uint16_t count : {2, 100}) runs.push_back({offset, count});
    const std::array<uint8_t, 4> tiles{0x0f, 0xf0, 0xff, 0x00};
    for (uint8_t mode : {0xc0, 0xc2, 0x80})
        for (uint8_t mask : {0xff, 0x5a})
            for (const Run& run : runs)
                for (bool cursor_shown : {false, true}) {
                    Machine m(quiet_config());
                    for (int p = 0; p < 4; ++p)
                        for (int i = 0; i < 256; ++i) {  // both ends of the plane
                            m.state().planes.set_byte(p, i, uint8_t(i * 37 + p));
                            m.state().planes.set_byte(p, plane_bytes - 1 - i, uint8_t(i * 41 + p));
                        }
                    set_tiles(m, mode, tiles);
                    if (cursor_shown) {
                        Regs show{1};
                        m.int33(show);
                    }
                    const auto want = expected_fill(m.state().planes.split(), mode, tiles,
                                                    run.offset, mask, run.count);
                    m.grcg_fill(run.offset, mask, run.count);
                    EXPECT_TRUE(m.state().planes.split() == want)
                        << "mode " << int(mode) << " mask " << int(mask) << " offset " << run.offset
                        << " count " << run.count << " cursor " << cursor_shown;
                    EXPECT_EQ(m.bracket_violations(), cursor_shown ? 1u : 0u);
                }
}

// The byte write by every path: drawing on all planes, one plane disabled, tile write, an
// offset past the plane, the cursor hidden or shown.
TEST(Grcg, WriteFollowsTheRuleOnEveryPath) {
    const std::array<uint8_t, 4> tiles{0x0f, 0xf0, 0xff, 0x00};
    for (uint8_t mode : {0xc0, 0xc8, 0xf0, 0x80})
        for (uint16_t offset : {0, 7999, plane_bytes - 1, plane_bytes + 5})
            for (bool cursor_shown : {false, true}) {
                Machine m(quiet_config());
                for (int p = 0; p < 4; ++p)
                    for (int i = 0; i < plane_bytes; i += 97)
                        m.state().planes.set_byte(p, i, uint8_t(i * 37 + p));
                set_tiles(m, mode, tiles);
                if (cursor_shown) {
                    Regs show{1};
                    m.int33(show);
                }
                const auto want =
                    expected_fill(m.state().planes.split(), mode, tiles, offset, 0x3c, 1);
                m.grcg_write(offset, 0x3c);
                EXPECT_TRUE(m.state().planes.split() == want)
                    << "mode " << int(mode) << " offset " << offset << " cursor " << cursor_shown;
                EXPECT_EQ(m.bracket_violations(), cursor_shown ? 1u : 0u);
            }
}

// A row of masks is its bytes written in turn, on every path: runs shorter and longer than a
// vector step at every alignment, zero masks, a run across the end of the plane, the GRCG in
// each mode or off, the cursor hidden or shown.
TEST(Grcg, RowWriteIsItsBytesInTurn) {
    struct Run {
        uint16_t offset;
        uint16_t count;
    };
    std::vector<Run> runs;
    for (uint16_t offset = 0; offset < 8; ++offset)
        for (uint16_t count : {0, 1, 3, 4, 5, 7, 8, 9, 17, 80}) runs.push_back({offset, count});
    for (uint16_t offset : {plane_bytes - 5, 2 * plane_bytes - 2}) runs.push_back({offset, 9});
    std::vector<uint8_t> masks(80);
    for (std::size_t i = 0; i < masks.size(); ++i) masks[i] = i % 5 == 2 ? 0 : uint8_t(i * 73 + 11);
    for (uint8_t mode : {0xc0, 0xc4, 0x80, 0x00})
        for (const Run& run : runs)
            for (bool cursor_shown : {false, true}) {
                Machine row(quiet_config()), single(quiet_config());
                for (Machine* m : {&row, &single}) {
                    for (int p = 0; p < 4; ++p)
                        for (int i = 0; i < 100; ++i) {
                            m->state().planes.set_byte(p, i, uint8_t(i * 37 + p));
                            m->state().planes.set_byte(p, plane_bytes - 1 - i, uint8_t(i * 41));
                        }
                    set_tiles(*m, mode, {0x0f, 0xf0, 0xff, 0x00});
                    if (cursor_shown) {
                        Regs show{1};
                        m->int33(show);
                    }
                }
                row.grcg_write_row(run.offset, masks.data(), run.count);
                for (uint16_t i = 0; i < run.count; ++i)
                    single.grcg_write(uint16_t(run.offset + i), masks[i]);
                EXPECT_TRUE(row.state().planes == single.state().planes)
                    << "mode " << int(mode) << " offset " << run.offset << " count " << run.count
                    << " cursor " << cursor_shown;
                EXPECT_EQ(row.bracket_violations(), single.bracket_violations());
            }
}

TEST(Planes, OffsetsWrapInsideThePlane) {
    Machine m(quiet_config());
    m.vram_write(1, 0x8000 + 7, 0x42);
    EXPECT_EQ(m.state().planes.byte(1, 7), 0x42);
    EXPECT_EQ(m.vram_read(1, 0xffff & (0x8000 + 7)), 0x42);

    set_tiles(m, 0xc0, {0xff, 0xff, 0xff, 0xff});
    m.grcg_fill(plane_bytes - 2, 0xff, 4);  // runs off the end and continues at 0
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(m.state().planes.byte(p, plane_bytes - 1), 0xff);
        EXPECT_EQ(m.state().planes.byte(p, 1), 0xff);
        EXPECT_EQ(m.state().planes.byte(p, 2), 0x00);
    }
    m.grcg_fill(3, 0xff, 0xffff);  // longer than a plane: the whole plane, nothing beyond
    for (int p = 0; p < 4; ++p) EXPECT_EQ(m.state().planes.byte(p, 2), 0xff);
}

TEST(Planes, GrcgOffReachesOnePlane) {
    Machine m(quiet_config());
    m.vram_write(3, 40, 0x99);
    EXPECT_EQ(m.state().planes.byte(3, 40), 0x99);
    for (int p = 0; p < 3; ++p) EXPECT_EQ(m.state().planes.byte(p, 40), 0);
}

// The block copies hold the four planes one after another; short runs, runs of whole and
// partial vectors (of eight and of sixteen words), and runs across the end of the plane.
TEST(Planes, BlockCopiesHoldThePlanesInTurn) {
    for (uint16_t offset :
         {uint16_t(80), uint16_t(plane_bytes - 5), uint16_t(2 * plane_bytes - 20)})
        for (uint16_t count : {1, 7, 8, 15, 16, 17, 26, 31, 32, 33, 40}) {
            Machine m(quiet_config());
            std::vector<uint8_t> row(4u * count);
            for (size_t i = 0; i < row.size(); ++i) row[i] = uint8_t(i * 7 + 1);
            m.vram_copy_in(offset, row.data(), count);
            for (int p = 0; p < 4; ++p)
                for (int i = 0; i < count; ++i)
                    ASSERT_EQ(m.state().planes.byte(p, (offset + i) % plane_bytes),
                              row[size_t(p * count + i)])
                        << "offset " << offset << " count " << count << " plane " << p;
            EXPECT_EQ(m.state().planes.words()[(offset + count) % plane_bytes], 0u)
                << "nothing past the run";
            constexpr std::size_t guard = 64;  // host bytes past the run, left alone
            std::vector<uint8_t> back(row.size() + guard, 0xee);
            m.vram_copy_out(offset, back.data(), count);
            EXPECT_TRUE(std::equal(row.begin(), row.end(), back.begin()))
                << "offset " << offset << " count " << count;
            EXPECT_EQ(std::count(back.begin() + row.size(), back.end(), 0xee), guard);
        }
}

// An area copy is its rows' copies one after another, also where the rows wrap past the end of
// the plane (the last rows' offsets taken modulo 65,536, then within the plane).
TEST(Planes, AreaCopiesAreTheirRowsInTurn) {
    for (uint16_t offset :
         {uint16_t(3 * 80 + 12), uint16_t(plane_bytes - 250), uint16_t(65536 - 3 * 80 + 7)})
        for (uint16_t count : {uint16_t(1), uint16_t(16), uint16_t(26), uint16_t(40)}) {
            const uint16_t rows = 7;
            Machine area(quiet_config()), by_row(quiet_config());
            std::vector<uint8_t> bytes(4u * count * rows);
            for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 13 + 5);
            area.vram_copy_area_in(offset, count, rows, bytes.data());
            for (uint16_t r = 0; r < rows; ++r)
                by_row.vram_copy_in(uint16_t(offset + 80 * r), bytes.data() + 4u * count * r,
                                    count);
            ASSERT_EQ(area.state().planes, by_row.state().planes)
                << "offset " << offset << " count " << count;
            std::vector<uint8_t> back(bytes.size());
            area.vram_copy_area_out(offset, count, rows, back.data());
            EXPECT_EQ(back, bytes) << "offset " << offset << " count " << count;
        }
}

// Each access that breaks the drawing bracket counts once.
TEST(Planes, ViolationsAreCounted) {
    struct Case {
        const char* what;
        void (*access)(Machine&);
        bool grcg_on;
        bool cursor_shown;
        uint32_t violations;
    };
    const Case cases[] = {
        {"solid write, GRCG off", [](Machine& m) { m.grcg_write(0, 0xff); }, false, false, 1},
        {"solid fill, GRCG off", [](Machine& m) { m.grcg_fill(0, 0xff, 8); }, false, false, 1},
        {"solid write, bracket kept", [](Machine& m) { m.grcg_write(0, 0xff); }, true, false, 0},
        {"read, cursor shown", [](Machine& m) { m.vram_read(0, 0); }, false, true, 1},
        {"write, cursor shown", [](Machine& m) { m.vram_write(0, 0, 1); }, false, true, 1},
        {"copy out, cursor shown", [](Machine& m) { m.vram_copy_out(0, buf, 4); }, false, true, 1},
        {"copy in, cursor shown", [](Machine& m) { m.vram_copy_in(0, buf, 4); }, false, true, 1},
        {"area out, cursor shown, a count a row",
         [](Machine& m) { m.vram_copy_area_out(0, 1, 3, buf); }, false, true, 3},
        {"area in, cursor shown, a count a row",
         [](Machine& m) { m.vram_copy_area_in(0, 1, 3, buf); }, false, true, 3},
        {"solid write, GRCG off and cursor shown", [](Machine& m) { m.grcg_write(0, 1); }, false,
         true, 2},
        {"read, cursor hidden", [](Machine& m) { m.vram_read(0, 0); }, false, false, 0},
        {"solid write, cursor shown", [](Machine& m) { m.grcg_write(0, 0xff); }, true, true, 1},
        {"solid fill, cursor shown", [](Machine& m) { m.grcg_fill(0, 0xff, 8); }, true, true, 1},
        {"empty fill, cursor shown", [](Machine& m) { m.grcg_fill(0, 0xff, 0); }, true, true, 1},
        {"solid fill, GRCG off and cursor shown", [](Machine& m) { m.grcg_fill(0, 1, 8); }, false,
         true, 2},
    };
    for (const Case& c : cases) {
        Machine m(quiet_config());
        if (c.grcg_on) m.outp(machine::port_grcg_mode, 0xc0);
        if (c.cursor_shown) {
            Regs show{1};
            m.int33(show);
        }
        c.access(m);
        EXPECT_EQ(m.bracket_violations(), c.violations) << c.what;
    }
}

TEST(Planes, SolidWriteWithGrcgOffGoesToPlaneZeroOnly) {
    Machine m(quiet_config());
    m.grcg_fill(10, 0x3c, 2);
    EXPECT_EQ(m.state().planes.byte(0, 11), 0x3c);
    EXPECT_EQ(m.state().planes.byte(1, 11), 0);
}

// The inline drawing writes follow every change of what they depend on at once: the tiles, the
// cursor, the mode, and a change made through state().
TEST(Grcg, DrawingWritesFollowTilesCursorAndModeAtOnce) {
    Machine m(quiet_config());
    set_tiles(m, 0xc0, {0xff, 0x00, 0xff, 0x00});
    m.grcg_write(10, 0xff);
    for (uint8_t t : {0x00, 0xff, 0x00, 0xff}) m.outp(machine::port_grcg_tile, t);
    m.grcg_fill(20, 0xff, 40);
    EXPECT_EQ(m.state().planes.byte(0, 10), 0xff);
    EXPECT_EQ(m.state().planes.byte(1, 10), 0x00);
    EXPECT_EQ(m.state().planes.byte(0, 59), 0x00);
    EXPECT_EQ(m.state().planes.byte(3, 59), 0xff);

    Regs show{1}, hide{2};
    m.int33(show);
    m.grcg_write(11, 0x01);
    m.grcg_fill(60, 0x01, 40);
    EXPECT_EQ(m.bracket_violations(), 2u);
    m.int33(hide);
    m.grcg_write(12, 0x01);
    EXPECT_EQ(m.bracket_violations(), 2u);

    m.state().grcg.mode = 0x00;  // the GRCG off behind the machine's back
    m.grcg_write(13, 0x5a);
    EXPECT_EQ(m.bracket_violations(), 3u);
    EXPECT_EQ(m.state().planes.byte(0, 13), 0x5a);
    EXPECT_EQ(m.state().planes.byte(3, 13), 0x00);
}

// Writes while the GRCG draws mark nothing themselves: every retrace while it draws presents,
// and so does the first one after it stops, so the last writes are never left unshown.
TEST(Grcg, DrawingIsPresented) {
    Machine m(quiet_config());
    auto front_end = std::make_unique<TestFrontEnd>();
    TestFrontEnd& shown = *front_end;
    m.set_front_end(std::move(front_end));
    m.advance_retraces(1);
    const int first = shown.presents;
    m.advance_retraces(1);
    EXPECT_EQ(shown.presents, first) << "nothing changed";

    set_tiles(m, 0xc0, {0xff, 0xff, 0xff, 0xff});
    m.grcg_fill(0, 0xff, 80);
    m.advance_retraces(1);
    EXPECT_EQ(shown.presents, first + 1);
    m.grcg_write(80, 0xff);
    m.outp(machine::port_grcg_mode, 0x00);
    m.advance_retraces(1);
    EXPECT_EQ(shown.presents, first + 2);
    m.advance_retraces(1);
    EXPECT_EQ(shown.presents, first + 2) << "nothing changed since";
}

}  // namespace
}  // namespace machine
