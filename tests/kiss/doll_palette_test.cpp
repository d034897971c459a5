// The palette a set of a doll takes from a KCF file: the palette it names, or the first, at the
// 8 bits a level of the 256-colour screen and the 4 of the 16-colour one, and the files refused
// as no palette file.
#include "kiss/doll_palette.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/kcf/byte_file.h"

namespace {

using kcf_test::Bytes;
using machine::PaletteEntry;
using machine::PaletteEntry256;

Bytes kiss_header(uint8_t bits, uint16_t colors, uint16_t palettes, uint8_t mark = 0x10) {
    return kcf_test::header(mark, bits, colors, palettes);
}

// Palette p, entry k: red p, green k & 15, blue 15 - (k & 15); 8-bit bytes carry noise in their
// low nibble and 12-bit green bytes an inherit mark, neither of which is a level.
void add_palettes(Bytes& file, uint8_t bits, int colors, int palettes) {
    // Palette by palette, entry by entry. Palette 2, entry 3 has red 2, green 3, blue 12: the
    // 12-bit bytes are 0x2c (red and blue) and 0x33, the 24-bit ones 0x29, 0x39, 0xc9. The palette
    // number goes into four bits, so it must stay below 16 for the red to tell the palettes apart.
    for (int p = 0; p < palettes; ++p) {
        for (int k = 0; k < colors; ++k) {
            const int green = k & 15, blue = 15 - (k & 15);
            if (bits == 12) {
                file.push_back(uint8_t(p << 4 | blue));
                file.push_back(uint8_t(0x30 | green));
            } else {
                for (int level : {p, green, blue}) file.push_back(uint8_t(level << 4 | 0x09));
            }
        }
    }
}

// The header's count and the number of palettes really written are separate arguments, so that a
// file can hold more than it declares.
Bytes kiss_file(uint8_t bits, uint16_t colors, uint16_t palettes, int records) {
    Bytes file = kiss_header(bits, colors, palettes);
    add_palettes(file, bits, colors, records);
    return file;
}

Bytes headerless(int palettes, std::size_t tail = 0) {
    Bytes file;
    // Sixteen entries of two bytes make 32 bytes a palette, and a tail of 20 is too little for one
    // more: two palettes and the tail are 84 bytes, and number 2 must fall back to the first.
    add_palettes(file, 12, 16, palettes);
    file.resize(file.size() + tail, 0x5a);
    return file;
}

TEST(DollPalette, TakesTheNamedPaletteOrTheFirst) {
    struct Case {
        const char* name;
        Bytes file;
        int number;
        int taken;
        uint8_t bits;
    };
    // In the last case the header counts 2 palettes while 3 follow: number 2 gives the first, so
    // the count in the header decides and not the length of the file.
    const Case cases[] = {
        {"24 bits, the second", kiss_file(24, 16, 3, 3), 1, 1, 24},
        {"12 bits, the third", kiss_file(12, 16, 3, 3), 2, 2, 12},
        {"256 colours", kiss_file(24, 256, 2, 2), 1, 1, 24},
        {"past the palettes: the first", kiss_file(24, 16, 3, 3), 3, 0, 24},
        {"headerless", headerless(4), 3, 3, 12},
        {"headerless with a tail", headerless(2, 20), 1, 1, 12},
        {"headerless, past its palettes", headerless(2, 20), 2, 0, 12},
        {"more records than counted", kiss_file(24, 16, 2, 3), 2, 0, 24},
    };
    for (const Case& c : cases) {
        kiss::PaletteFile file;
        std::string why;
        ASSERT_TRUE(kiss::parse_palette_file(c.file, file, why)) << c.name << ": " << why;
        const auto palette = file.palette(c.number);
        ASSERT_EQ(int(palette.size()), file.colours) << c.name;
        // The 24-bit files' low nibbles are noise (9) that the 16-colour screen drops; the
        // 12-bit files' levels spread over the byte.
        for (int k = 0; k < file.colours; ++k) {
            // PaletteEntry is filled as green, red, blue, while the file has red first; the red
            // alone shows which palette was taken.
            const PaletteEntry want{uint8_t(k & 15), uint8_t(c.taken), uint8_t(15 - (k & 15))};
            const PaletteEntry256& got = palette[k];
            EXPECT_EQ(
                (PaletteEntry{PaletteEntry::from_8bit(got.green), PaletteEntry::from_8bit(got.red),
                              PaletteEntry::from_8bit(got.blue)}),
                want)
                << c.name << " entry " << int(k);
            // The byte expected at 8 bits: level 3 of a 24-bit file is still 0x39 with its noise,
            // so nothing may be rounded on the way in.
            const auto byte = [&](uint8_t level) {
                return c.bits == 12 ? PaletteEntry::to_8bit(level) : uint8_t(level << 4 | 0x09);
            };
            EXPECT_EQ(got, (PaletteEntry256{byte(want.green), byte(want.red), byte(want.blue)}))
                << c.name << " entry " << int(k) << " at 8 bits";
        }
    }
}

TEST(DollPalette, FourBitLevelsAreThoseOfSeventeenTimesANibble) {
    EXPECT_TRUE(kiss::has_4bit_levels({0x00, 0x11, 0xff}));
    EXPECT_TRUE(kiss::has_4bit_levels({0x88, 0x44, 0xcc}));
    // 0x80 is 128, between 17 * 7 = 119 and 17 * 8 = 136. The three refused entries each break
    // another component, so a check that skips one of them fails here.
    EXPECT_FALSE(kiss::has_4bit_levels({0x80, 0x44, 0xcc}));
    EXPECT_FALSE(kiss::has_4bit_levels({0x88, 0x45, 0xcc}));
    EXPECT_FALSE(kiss::has_4bit_levels({0x88, 0x44, 0xfe}));
}

TEST(DollPalette, RefusesWhatIsNoPaletteFile) {
    const std::string damaged =
        "is no KCF palette file (a KiSS header that is damaged or not a palette's)";
    const std::string short_file = "is no KCF palette file (shorter than one palette)";
    struct Case {
        const char* name;
        Bytes file;
        std::string why;
    };
    Bytes cut = kiss_file(24, 16, 3, 3);
    cut.pop_back();
    // A file that starts like a KiSS header but ends inside it is reported as damaged, not as too
    // short.
    Bytes short_header = kiss_header(24, 16, 1);
    short_header.pop_back();
    const Case cases[] = {
        {"eight bits", kiss_file(8, 16, 2, 2), damaged},
        {"32 colours", kiss_file(24, 32, 2, 2), damaged},
        {"no colours", kiss_header(24, 0, 2), damaged},
        {"no palettes", kiss_file(24, 16, 0, 1), damaged},
        {"cut short", cut, damaged},
        {"header cut short", short_header, damaged},
        {"a cel's mark", kiss_header(24, 16, 1, 0x21), damaged},
        {"empty", Bytes{}, short_file},
        {"shorter than a palette", Bytes(31, 0), short_file},
    };
    for (const Case& c : cases) {
        kiss::PaletteFile file;
        // Recognisable entries are put in first, to see that a refused file leaves the caller's
        // palette as it was.
        file.entries.assign(16, PaletteEntry256{1, 2, 3});
        std::string why;
        EXPECT_FALSE(kiss::parse_palette_file(c.file, file, why)) << c.name;
        EXPECT_EQ(why, c.why) << c.name;
        EXPECT_EQ(file.entries, std::vector<PaletteEntry256>(16, PaletteEntry256{1, 2, 3}))
            << c.name << ": the palette was changed";
    }
}

}  // namespace
