// The palette's colour type: its levels and the one conversion between levels and 8-bit colour.
#include "machine/chips/palette.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using machine::PaletteEntry;

TEST(Levels, ConversionsBothWays) {
    const std::pair<uint8_t, uint8_t> down[] = {{0x00, 0}, {0x0f, 0},  {0x10, 1}, {0x7f, 7},
                                                {0x80, 8}, {0xf0, 15}, {0xff, 15}};
    for (auto [byte, level] : down) EXPECT_EQ(PaletteEntry::from_8bit(byte), level) << int(byte);
    const std::pair<uint8_t, uint8_t> up[] = {{0, 0x00}, {8, 0x88}, {15, 0xff}, {0x80, 0x80}};
    for (auto [level, byte] : up) EXPECT_EQ(PaletteEntry::to_8bit(level), byte) << int(level);
}

TEST(Levels, EveryFourBitLevelComesBackFromItsByte) {
    static_assert(sizeof(machine::Levels<8>) == 3 && machine::Levels<8>::to_8bit(0xa7) == 0xa7);
    for (uint8_t level = 0; level <= PaletteEntry::top; ++level)
        EXPECT_EQ(PaletteEntry::from_8bit(PaletteEntry::to_8bit(level)), level) << int(level);
}

}  // namespace
