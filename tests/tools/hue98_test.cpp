/*
 * Installs the hue98 palette driver into a simulated machine's DOS memory and checks the block
 * byte by byte, through the search, and by reading it back. some_driver and driver_256 supply the
 * contents for the 16-colour and the 256-colour form, while plant_block places a signed block of a
 * foreign owner in the way. The tests follow a block through installing, updating, growing and the
 * end of the program, and through refusals for lack of room. The last group checks how brightness
 * scales the colours that are shown.
 */
#include "machine/host/hue98_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "machine/host/state.h"

namespace {

using machine::FarPtr;
using machine::Machine;

// Entry 2 comes out as {2, 13, 6}, the values the byte checks below look for.
machine::Hue98 some_driver(uint8_t brightness) {
    machine::Hue98 driver;
    driver.brightness = brightness;
    for (int i = 0; i < 16; ++i)
        driver.palette[i] = {uint8_t(i), uint8_t(15 - i), uint8_t((i * 3) % 16)};
    return driver;
}

// A block of `paragraphs` allocated by the program, its owner word and first bytes set.
uint16_t plant_block(Machine& m, uint16_t paragraphs, uint16_t owner, const void* bytes,
                     std::size_t n) {
    const uint16_t segment = m.dos_allocate(paragraphs);
    EXPECT_NE(segment, 0);
    // DOS keeps a block's control data in the paragraph just below it, hence segment - 1. The
    // owner is a word at offset 1, low byte first: 0x1234 is stored as 0x34, 0x12.
    uint8_t* control = m.far_bytes(FarPtr{uint16_t(segment - 1), 0}, 16);
    control[1] = uint8_t(owner);
    control[2] = uint8_t(owner >> 8);
    std::memcpy(m.far_bytes(FarPtr{segment, 0}, uint32_t(n)), bytes, n);
    return segment;
}

TEST(Hue98Install, MakesABlockTheEditorsWalkFindsAndProgramEndsKeep) {
    Machine m;
    std::string error;
    const FarPtr at = machine::install_hue98(m, some_driver(70), error);
    ASSERT_FALSE(at.is_null()) << error;
    EXPECT_EQ(machine::find_hue98(m), at);
    const uint8_t* bytes = m.far_bytes(at, machine::hue98_block_bytes);
    // Nine characters and the terminating zero make ten bytes, so the brightness follows at offset
    // 10.
    EXPECT_EQ(std::memcmp(bytes, "hue98 grb", 10), 0);
    EXPECT_EQ(bytes[10], 70);
    // Entries start at offset 16 and take three bytes each, which puts entry 2 at offset 22.
    EXPECT_EQ(bytes[16 + 3 * 2 + 0], 2);   // green of entry 2
    EXPECT_EQ(bytes[16 + 3 * 2 + 1], 13);  // red
    // Ending the program must not release the block, so the search and the palette are both
    // checked again afterwards.
    m.end_program();
    EXPECT_EQ(machine::find_hue98(m), at) << "the driver must outlive the program";
    EXPECT_EQ(machine::read_hue98(m, at).palette, some_driver(70).palette);
}

TEST(Hue98Install, UpdatesTheInstalledBlockInsteadOfAddingOne) {
    Machine m;
    std::string error;
    const FarPtr first = machine::install_hue98(m, some_driver(100), error);
    const std::size_t blocks = machine::memory_chain(m).blocks.size();
    machine::Hue98 other = some_driver(40);
    // Differs from the first install's entry 0, {0, 15, 0}, so the read below proves that the
    // palette was rewritten along with the brightness.
    other.palette[0] = {9, 9, 9};
    EXPECT_EQ(machine::install_hue98(m, other, error), first);
    EXPECT_EQ(machine::memory_chain(m).blocks.size(), blocks);
    EXPECT_EQ(machine::read_hue98(m, first).brightness, 40);
    EXPECT_EQ(machine::read_hue98(m, first).palette[0], (machine::PaletteEntry{9, 9, 9}));
}

TEST(Hue98Install, RefusesASignedBlockTooSmallForThePalette) {
    Machine m;
    // One paragraph is 16 bytes: room for the signature, but not for the 48 bytes of palette that
    // start at offset 16.
    const uint16_t small = plant_block(m, 1, 0x1234, "hue98 grb", 10);
    std::string error;
    EXPECT_TRUE(machine::install_hue98(m, some_driver(100), error).is_null());
    EXPECT_NE(error.find("too small"), std::string::npos);
    // The neighbour's control block is untouched.
    const uint8_t* next = m.far_bytes(FarPtr{uint16_t(small + 1), 0}, 1);
    // A control block begins with 'M', or with 'Z' for the last in the chain. A palette written
    // past the small block would have overwritten this byte.
    EXPECT_TRUE(next[0] == 'M' || next[0] == 'Z');
}

TEST(Hue98Install, FailsCleanlyWhenDosIsFull) {
    Machine m;
    // Large requests use up most of the memory quickly; the loop after it takes what is left one
    // paragraph at a time, until not even 16 bytes can be had.
    while (m.dos_allocate(0x100) != 0) {
    }
    while (m.dos_allocate(1) != 0) {
    }
    std::string error;
    EXPECT_TRUE(machine::install_hue98(m, some_driver(100), error).is_null());
    EXPECT_NE(error.find("no room"), std::string::npos);
}

TEST(Hue98Shown, ScalesEachLevelByTheBrightnessRoundingDown) {
    machine::Hue98 driver;
    driver.palette[0] = {15, 9, 1};
    driver.brightness = 50;
    // At half brightness 15 gives 7.5, 9 gives 4.5 and 1 gives 0.5, all rounded down.
    EXPECT_EQ(machine::hue98_shown_palette(driver)[0], (machine::PaletteEntry{7, 4, 0}));
    driver.brightness = 100;
    EXPECT_EQ(machine::hue98_shown_palette(driver)[0], (machine::PaletteEntry{15, 9, 1}));
    driver.brightness = 0;
    EXPECT_EQ(machine::hue98_shown_palette(driver)[0], (machine::PaletteEntry{0, 0, 0}));
}

}  // namespace

// --- the 256-colour form ---------------------------------------------------------------

machine::Hue98 driver_256(uint8_t brightness) {
    // The 16-colour palette and the brightness stay as some_driver made them, so tests can check
    // that the larger form still carries both.
    machine::Hue98 driver = some_driver(brightness);
    driver.palette256.emplace();
    for (int i = 0; i < 256; ++i)
        (*driver.palette256)[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
    return driver;
}

// The blocks of the chain that start with the signature.
int signed_blocks(Machine& m) {
    int n = 0;
    // Goes by the block's first bytes and not by its owner, so a signature left behind in an
    // abandoned block is counted too.
    for (const auto& block : machine::memory_chain(m).blocks) {
        const uint8_t* bytes = m.far_bytes(FarPtr{block.block(), 0}, 10);
        if (bytes && std::memcmp(bytes, "hue98 grb", 10) == 0) ++n;
    }
    return n;
}

TEST(Hue98Form, The256ColourFormNamesItsSizeAndHoldsTheEntriesAfterThe16) {
    Machine m;
    std::string error;
    const FarPtr at = machine::install_hue98(m, driver_256(70), error);
    ASSERT_FALSE(at.is_null()) << error;
    const uint8_t* bytes = m.far_bytes(at, machine::hue98_block256_bytes);
    // 16 bytes of header, 48 for the 16 entries and 256 * 3 = 768 for the others make 832. The
    // size is stored low byte first, as 0x40 and 0x03.
    EXPECT_EQ(bytes[11] | bytes[12] << 8, 832);
    EXPECT_EQ(bytes[16 + 3 * 2 + 1], 13) << "the 16-colour palette where it always was";
    // The 256 entries begin at offset 64, right behind the 16, so entry 200 lies at offset 664.
    EXPECT_EQ(bytes[64 + 3 * 200 + 0], 200);  // green of entry 200
    EXPECT_EQ(bytes[64 + 3 * 200 + 1], 55);   // red
    EXPECT_EQ(bytes[64 + 3 * 255 + 2], uint8_t(255 * 7));
    const auto blocks = machine::memory_chain(m).blocks;
    const auto block = std::find_if(blocks.begin(), blocks.end(),
                                    [&](const auto& b) { return b.block() == at.segment; });
    ASSERT_NE(block, blocks.end());
    // 832 / 16 = 52 paragraphs, with nothing left over.
    EXPECT_EQ(block->paragraphs, 52);
    const machine::Hue98 read = machine::read_hue98(m, at);
    EXPECT_EQ(read.brightness, 70);
    EXPECT_EQ(read.palette, driver_256(70).palette);
    EXPECT_EQ(read.palette256, driver_256(70).palette256);
    EXPECT_EQ(machine::find_hue98(m), at) << "the one search finds either form";
}

TEST(Hue98Form, A16ColourBlockGrowsIntoANewOneAndTheOldLosesItsSignature) {
    Machine m;
    std::string error;
    const FarPtr small = machine::install_hue98(m, some_driver(100), error);
    ASSERT_FALSE(small.is_null()) << error;
    const FarPtr grown = machine::install_hue98(m, driver_256(40), error);
    ASSERT_FALSE(grown.is_null()) << error;
    EXPECT_NE(grown, small);
    EXPECT_EQ(machine::find_hue98(m), grown);
    // Two signed blocks would leave it to the order of the chain which one the search finds, so
    // the old one must have lost its signature.
    EXPECT_EQ(signed_blocks(m), 1);
    EXPECT_EQ(machine::read_hue98(m, grown).palette256, driver_256(40).palette256);
    m.end_program();
    EXPECT_EQ(machine::find_hue98(m), grown) << "the grown driver outlives the program";

    // Back to 16 colours: the same block, of the 16-colour form again.
    const FarPtr again = machine::install_hue98(m, some_driver(90), error);
    // The smaller form fits into the block that is already there, so nothing is allocated and the
    // address stays the same.
    EXPECT_EQ(again, grown);
    const machine::Hue98 read = machine::read_hue98(m, again);
    EXPECT_FALSE(read.palette256);
    EXPECT_EQ(read.brightness, 90);
    EXPECT_EQ(m.far_bytes(again, 13)[11], 64);
}

TEST(Hue98Form, OldAndShortBlocksReadAsThe16ColourForm) {
    Machine m;
    std::string error;
    const FarPtr at = machine::install_hue98(m, some_driver(100), error);
    uint8_t* bytes = m.far_bytes(at, machine::hue98_block_bytes);
    // A size of zero must read as the 16-colour form.
    bytes[11] = bytes[12] = 0;  // as a block written before the 256-colour form
    EXPECT_FALSE(machine::read_hue98(m, at).palette256);
    EXPECT_EQ(machine::read_hue98(m, at).palette, some_driver(100).palette);
    // A block that names the 256-colour form but is too small for it is never read past.
    bytes[11] = uint8_t(832 & 0xff);
    bytes[12] = uint8_t(832 >> 8);
    // The block now claims 832 bytes but was allocated for the 16-colour form, so the reader has
    // to compare the claim with the block's real length.
    EXPECT_FALSE(machine::read_hue98(m, at).palette256);
    EXPECT_EQ(machine::read_hue98(m, at).palette, some_driver(100).palette);
}

TEST(Hue98Form, ABlockOfAnotherOwnerTooSmallForTheEntriesIsRefused) {
    Machine m;
    // Four paragraphs, 64 bytes, would do for the 16-colour form but not for 832 bytes. Unlike the
    // driver's own block in the growing test, one of another owner is not replaced by a new one.
    const uint16_t planted = plant_block(m, 4, 0x1234, "hue98 grb", 10);
    std::string error;
    EXPECT_TRUE(machine::install_hue98(m, driver_256(100), error).is_null());
    EXPECT_NE(error.find("too small"), std::string::npos) << error;
    EXPECT_EQ(machine::find_hue98(m), (FarPtr{planted, 0})) << "left as it was";
}

TEST(Hue98Form, NoRoomForTheEntriesKeepsThe16ColourDriver) {
    machine::Config config;
    config.memory_kb = 76;
    Machine m(config);
    std::string error;
    const FarPtr small = machine::install_hue98(m, some_driver(100), error);
    ASSERT_FALSE(small.is_null()) << error;
    // Filling starts only after the small driver is in place, so it is the growing that fails and
    // not the first install.
    while (m.dos_allocate(16) != 0) {
    }
    while (m.dos_allocate(1) != 0) {
    }
    EXPECT_TRUE(machine::install_hue98(m, driver_256(100), error).is_null());
    EXPECT_NE(error.find("no room"), std::string::npos) << error;
    // The old block has to keep its signature until a new one has been obtained; otherwise a
    // failed growth would leave no driver to find.
    EXPECT_EQ(machine::find_hue98(m), small);
    EXPECT_FALSE(machine::read_hue98(m, small).palette256);
}

TEST(Hue98Shown, TheBrightnessScalesThe256EntriesAsThe16) {
    machine::Hue98 driver = driver_256(50);
    const machine::Palette256 shown = machine::hue98_shown_palette256(driver);
    // Entry 255 is {255, 0, 249} and is halved to {127, 0, 124}. Entry 3 is {3, 252, 21} and
    // becomes {1, 126, 10}.
    EXPECT_EQ(shown[255], (machine::PaletteEntry256{127, 0, uint8_t(uint8_t(255 * 7) / 2)}));
    EXPECT_EQ(shown[3], (machine::PaletteEntry256{1, 126, 10}));
    driver.palette256.reset();
    // Without the 256 entries the result is an all-default palette, not one derived from the 16.
    EXPECT_EQ(machine::hue98_shown_palette256(driver), machine::Palette256{});
}
