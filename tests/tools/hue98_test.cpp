#include "machine/host/hue98_driver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "machine/host/state.h"

namespace {

using machine::FarPtr;
using machine::Machine;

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
    EXPECT_EQ(std::memcmp(bytes, "hue98 grb", 10), 0);
    EXPECT_EQ(bytes[10], 70);
    EXPECT_EQ(bytes[16 + 3 * 2 + 0], 2);   // green of entry 2
    EXPECT_EQ(bytes[16 + 3 * 2 + 1], 13);  // red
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
    other.palette[0] = {9, 9, 9};
    EXPECT_EQ(machine::install_hue98(m, other, error), first);
    EXPECT_EQ(machine::memory_chain(m).blocks.size(), blocks);
    EXPECT_EQ(machine::read_hue98(m, first).brightness, 40);
    EXPECT_EQ(machine::read_hue98(m, first).palette[0], (machine::PaletteEntry{9, 9, 9}));
}

TEST(Hue98Install, RefusesASignedBlockTooSmallForThePalette) {
    Machine m;
    const uint16_t small = plant_block(m, 1, 0x1234, "hue98 grb", 10);
    std::string error;
    EXPECT_TRUE(machine::install_hue98(m, some_driver(100), error).is_null());
    EXPECT_NE(error.find("too small"), std::string::npos);
    // The neighbour's control block is untouched.
    const uint8_t* next = m.far_bytes(FarPtr{uint16_t(small + 1), 0}, 1);
    EXPECT_TRUE(next[0] == 'M' || next[0] == 'Z');
}

TEST(Hue98Install, FailsCleanlyWhenDosIsFull) {
    Machine m;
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
    EXPECT_EQ(machine::hue98_shown_palette(driver)[0], (machine::PaletteEntry{7, 4, 0}));
    driver.brightness = 100;
    EXPECT_EQ(machine::hue98_shown_palette(driver)[0], (machine::PaletteEntry{15, 9, 1}));
    driver.brightness = 0;
    EXPECT_EQ(machine::hue98_shown_palette(driver)[0], (machine::PaletteEntry{0, 0, 0}));
}

}  // namespace
