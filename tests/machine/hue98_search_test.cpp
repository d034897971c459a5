// The one search for the palette driver's block, which the editor and the host tool both use:
// where the walk starts, what it steps over, what it skips, and where a damaged chain ends it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "machine/host/hue98_driver.h"
#include "quiet_machine.h"

namespace machine {
namespace {

constexpr uint16_t resident_owner = 0x4321;  // not the running program

uint8_t* control_block(Machine& m, uint16_t block) {
    return m.far_bytes(FarPtr{uint16_t(block - 1), 0}, control_block_bytes);
}

uint16_t first_block(Machine& m) {
    return uint16_t(*first_control_block(m.dos_list_of_lists(), far_reader(m)) + 1);
}

// A block of `paragraphs` with its owner word set and `bytes` at its start; its segment.
uint16_t plant(Machine& m, const char (&bytes)[11], uint16_t owner = resident_owner,
               uint16_t paragraphs = 4) {
    const uint16_t segment = m.dos_allocate(paragraphs);
    EXPECT_NE(segment, 0);
    uint8_t* control = control_block(m, segment);
    control[1] = uint8_t(owner);
    control[2] = uint8_t(owner >> 8);
    std::memcpy(m.far_bytes(FarPtr{segment, 0}, 10), bytes, 10);
    return segment;
}
uint16_t plant_driver(Machine& m) {
    return plant(m, "hue98 grb\0");
}

// The free block at the end of the chain, which the next allocation of all of it turns into the
// chain's last, 'Z' block.
uint16_t free_paragraphs_at_end(Machine& m) {
    return memory_chain(m).blocks.back().paragraphs;
}

struct SearchCase {
    const char* name;
    // Plants blocks; returns the segment the search must find, 0 for none.
    std::function<uint16_t(Machine&)> plant;
    bool chain_broken;    // the search met a damaged control block before a driver
    bool listing_broken;  // the chain `pc98 info` lists ends at a damaged block
};

void PrintTo(const SearchCase& c, std::ostream* os) {
    *os << c.name;
}

class Hue98Search : public ::testing::TestWithParam<SearchCase> {};

TEST_P(Hue98Search, StepsOverDosBlockToTheFirstOwnedSignedBlock) {
    const SearchCase& c = GetParam();
    Machine m{test_support::quiet_config()};
    const uint16_t want = c.plant(m);
    const machine::Hue98Search found = find_hue98_block(m);
    EXPECT_EQ(found.address(), (FarPtr{want, 0}));
    EXPECT_EQ(found.block.has_value(), want != 0);
    if (found.block) {
        EXPECT_EQ(found.block->paragraphs,
                  control_block(m, want)[3] | control_block(m, want)[4] << 8);
    }
    EXPECT_EQ(found.chain_broken, c.chain_broken);
    EXPECT_EQ(find_hue98(m), found.address()) << "the host tool finds what the editor finds";
    EXPECT_EQ(memory_chain(m).broken, c.listing_broken);
}

INSTANTIATE_TEST_SUITE_P(
    Chains, Hue98Search,
    ::testing::Values(
        SearchCase{"in_the_middle_of_the_chain",
                   [](Machine& m) {
                       m.dos_allocate(16);
                       const uint16_t driver = plant_driver(m);
                       m.dos_allocate(16);
                       return driver;
                   },
                   false, false},
        SearchCase{"in_the_last_block_of_the_chain",
                   [](Machine& m) {
                       const uint16_t driver =
                           plant(m, "hue98 grb\0", resident_owner, free_paragraphs_at_end(m));
                       EXPECT_EQ(control_block(m, driver)[0], 'Z');
                       return driver;
                   },
                   false, false},
        // The host tool's own block, put where only its four paragraphs are left.
        SearchCase{"installed_by_the_host_tool_in_the_last_block",
                   [](Machine& m) {
                       EXPECT_NE(m.dos_allocate(uint16_t(free_paragraphs_at_end(m) - 5)), 0);
                       std::string error;
                       const FarPtr at = install_hue98(m, Hue98{}, error);
                       EXPECT_EQ(memory_chain(m).blocks.back().kind, 'Z') << error;
                       EXPECT_EQ(memory_chain(m).blocks.back().block(), at.segment);
                       return at.segment;
                   },
                   false, false},
        SearchCase{"no_block_carries_the_signature",
                   [](Machine& m) {
                       m.dos_allocate(16);
                       return uint16_t(0);
                   },
                   false, false},
        SearchCase{"a_free_block_that_holds_the_signature",
                   [](Machine& m) {
                       plant(m, "hue98 grb\0", 0);
                       return uint16_t(0);
                   },
                   false, false},
        SearchCase{"the_zero_byte_is_part_of_the_signature",
                   [](Machine& m) {
                       plant(m, "hue98 grbX");
                       return uint16_t(0);
                   },
                   false, false},
        SearchCase{"other_text",
                   [](Machine& m) {
                       plant(m, "hue98 rgb\0");
                       return uint16_t(0);
                   },
                   false, false},
        // DOS's own block is stepped over by its size: neither its memory nor its kind is read.
        SearchCase{"the_first_block_holds_the_signature",
                   [](Machine& m) {
                       std::memcpy(m.far_bytes(FarPtr{first_block(m), 0}, 10), "hue98 grb", 10);
                       return uint16_t(0);
                   },
                   false, false},
        SearchCase{"the_first_blocks_kind_is_damaged",
                   [](Machine& m) {
                       const uint16_t driver = plant_driver(m);
                       control_block(m, first_block(m))[0] = 'X';
                       return driver;
                   },
                   false, true},
        SearchCase{"the_first_match_in_chain_order_wins",
                   [](Machine& m) {
                       plant(m, "hue98 grb\0", 0);
                       const uint16_t first = plant_driver(m);
                       plant_driver(m);
                       return first;
                   },
                   false, false},
        SearchCase{"a_damaged_kind_before_the_driver",
                   [](Machine& m) {
                       const uint16_t before = m.dos_allocate(16);
                       plant_driver(m);
                       control_block(m, before)[0] = 'X';
                       return uint16_t(0);
                   },
                   true, true},
        SearchCase{"a_size_that_runs_out_of_memory_before_the_driver",
                   [](Machine& m) {
                       const uint16_t before = m.dos_allocate(16);
                       plant_driver(m);
                       control_block(m, before)[3] = 0xf0;
                       control_block(m, before)[4] = 0xff;
                       return uint16_t(0);
                   },
                   true, true},
        // The walk ends at the driver's block: what lies after it is never read.
        SearchCase{"a_damaged_kind_after_the_driver",
                   [](Machine& m) {
                       const uint16_t driver = plant_driver(m);
                       const uint16_t after = m.dos_allocate(16);
                       control_block(m, after)[0] = 'X';
                       return driver;
                   },
                   false, true}),
    [](const ::testing::TestParamInfo<SearchCase>& p) { return std::string(p.param.name); });

TEST(Hue98Read, TakesTheBrightnessAndPaletteOfTheBlock) {
    Machine m{test_support::quiet_config()};
    const uint16_t driver = plant_driver(m);
    uint8_t* bytes = m.far_bytes(FarPtr{driver, 0}, hue98_block_bytes);
    bytes[hue98_brightness_at] = 60;
    for (uint8_t i = 0; i < 48; ++i) bytes[hue98_palette_at + i] = uint8_t(i % 16);
    const Hue98 read = read_hue98(m, FarPtr{driver, 0});
    EXPECT_EQ(read.brightness, 60);
    EXPECT_EQ(read.palette[0], (PaletteEntry{0, 1, 2}));
    EXPECT_EQ(read.palette[15], (PaletteEntry{13, 14, 15}));
    // Nothing to read: the driver's defaults, and no byte of memory is taken for a palette.
    for (const FarPtr nowhere : {FarPtr{}, FarPtr{0xffff, 0xfff0}}) {
        EXPECT_EQ(read_hue98(m, nowhere).brightness, 100);
        EXPECT_EQ(read_hue98(m, nowhere).palette, Palette16{});
    }
}

}  // namespace
}  // namespace machine
