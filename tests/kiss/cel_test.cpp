/*
 * Checks the reader of cel files byte by byte: small files are built in memory, parsed, and
 * compared with the exact pixels, offsets and bit depth, or with the exact wording of the refusal.
 * Files of the newer layout start from a header made by kissgs(), to which operator+ appends pixel
 * bytes; files of the old layout are written out whole. The refusals share one parameterised test,
 * and the last test covers a path that cannot be opened.
 */
#include "kiss/cel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The header is 32 bytes: the magic, mark and depth, two zero bytes, then width, height and
// offsets as 16-bit little-endian numbers at bytes 8 to 15, the rest zero. An x of 700 (0x2bc) is
// written as 0xbc, 0x02.
Bytes kissgs(uint8_t mark, uint8_t bits, int width, int height, int x = 0, int y = 0) {
    Bytes b{'K', 'i', 'S', 'S', mark, bits, 0, 0};
    for (int v : {width, height, x, y}) {
        b.push_back(uint8_t(v & 0xff));
        b.push_back(uint8_t(v >> 8));
    }
    b.resize(32, 0);
    return b;
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(KissCel, OldLayoutPadsOddRows) {
    kiss::Cel cel;
    std::string why;
    // Width 3 and height 2 take 4 header bytes. Three 4-bit pixels round up to 2 bytes a row, so
    // 0x12 0x1f gives 1, 2, 1 and drops the f, and 0x20 0x20 gives 2, 0, 2.
    ASSERT_TRUE(kiss::parse_cel(Bytes{3, 0, 2, 0, 0x12, 0x1f, 0x20, 0x20}, cel, why)) << why;
    EXPECT_EQ(cel.width, 3);
    EXPECT_EQ(cel.height, 2);
    EXPECT_EQ(cel.x_offset, 0);
    EXPECT_EQ(cel.bits, 4);
    EXPECT_EQ(cel.pixels, (Bytes{1, 2, 1, 2, 0, 2})) << "the padding nibble is no pixel";
}

TEST(KissCel, KissGsLayouts) {
    kiss::Cel cel;
    std::string why;
    ASSERT_TRUE(kiss::parse_cel(kissgs(0x20, 4, 2, 1, 1, 0) + Bytes{0x33}, cel, why)) << why;
    EXPECT_EQ(cel.width, 2);
    EXPECT_EQ(cel.x_offset, 1);
    EXPECT_EQ(cel.y_offset, 0);
    EXPECT_EQ(cel.pixels, (Bytes{3, 3}));

    // The cel still holds the previous parse, so the pixel check also shows that parsing replaces
    // old pixels instead of appending to them. Offsets are unsigned: 65535 must not come back as
    // -1.
    ASSERT_TRUE(kiss::parse_cel(
        kissgs(0x20, 8, 3, 2, 700, 65535) + Bytes{1, 2, 200, 0, 15, 16} + Bytes{9, 9}, cel, why))
        << why << " (a longer file is read, its tail ignored)";
    EXPECT_EQ(cel.bits, 8);
    EXPECT_EQ(cel.x_offset, 700);
    EXPECT_EQ(cel.y_offset, 65535);
    EXPECT_EQ(cel.pixels, (Bytes{1, 2, 200, 0, 15, 16}));

    // Reserved bytes that a writer left set do not matter.
    Bytes reserved = kissgs(0x20, 4, 1, 1) + Bytes{0x50};
    // Bytes 6 and 20 lie outside the mark, the depth and the four numbers at 8 to 15.
    reserved[6] = reserved[20] = 0xff;
    ASSERT_TRUE(kiss::parse_cel(reserved, cel, why)) << why;
    EXPECT_EQ(cel.pixels, (Bytes{5}));
}

struct RefuseCase {
    const char* name;
    Bytes bytes;
    std::string why;
};

class KissCelRefuses : public testing::TestWithParam<RefuseCase> {};

TEST_P(KissCelRefuses, WithTheReason) {
    kiss::Cel cel;
    std::string why;
    EXPECT_FALSE(kiss::parse_cel(GetParam().bytes, cel, why));
    EXPECT_EQ(why, GetParam().why);
}

// Needed sizes count the header: 2 x 2 at 8 bits is 32 + 4 = 36. The 4097-wide cel has all its
// (4097 + 1) / 2 = 2049 bytes, so only its width is at fault, while the 5000-high one has no
// pixels and is still refused for its height: the side limit comes before the length check.
INSTANTIATE_TEST_SUITE_P(
    Cases, KissCelRefuses,
    testing::Values(
        RefuseCase{"empty", {}, "is cut short in its header"},
        RefuseCase{"old_header_short", {3, 0, 2}, "is cut short in its header"},
        RefuseCase{"kissgs_header_short", Bytes{'K', 'i', 'S', 'S', 0x20, 4, 0, 0, 1, 0},
                   "is cut short in its header"},
        RefuseCase{"old_cut_short",
                   {3, 0, 2, 0, 0x12, 0x10, 0x20},
                   "is cut short: 3 x 2 pixels need 8 bytes, it has 7"},
        RefuseCase{"kissgs_cut_short", kissgs(0x20, 8, 2, 2) + Bytes{1, 2, 3},
                   "is cut short: 2 x 2 pixels need 36 bytes, it has 35"},
        RefuseCase{"width_0", {0, 0, 2, 0}, "has a width or height of 0"},
        RefuseCase{"height_0", kissgs(0x20, 4, 2, 0), "has a width or height of 0"},
        RefuseCase{"too_wide", Bytes{0x01, 0x10, 1, 0} + Bytes(2049, 0),
                   "is larger than 4096 pixels a side (4097 x 1)"},
        RefuseCase{"too_tall", kissgs(0x20, 4, 1, 5000),
                   "is larger than 4096 pixels a side (1 x 5000)"},
        RefuseCase{
            "colour_cel", kissgs(0x21, 32, 2, 1) + Bytes(8, 0xff),
            "is a 32-bit cel: its pixels are colours of their own, not colour numbers, and a "
            "screen of 16 or 256 colours shows only colour numbers"},
        RefuseCase{
            "colour_cel_marked_as_palette_cel", kissgs(0x20, 32, 1, 1) + Bytes(4, 0),
            "is a 32-bit cel: its pixels are colours of their own, not colour numbers, and a "
            "screen of 16 or 256 colours shows only colour numbers"},
        RefuseCase{"colour_cel_cut_short", kissgs(0x21, 32, 2, 1) + Bytes(7, 0),
                   "is cut short: 2 x 1 pixels need 40 bytes, it has 39"},
        RefuseCase{"palette_file", kissgs(0x10, 24, 16, 1), "is a palette file, not a cel"},
        RefuseCase{"unknown_mark", kissgs(0x30, 4, 1, 1) + Bytes{0},
                   "is no cel (a KiSS header of mark 48 and 4 bits a pixel)"},
        RefuseCase{"unknown_depth", kissgs(0x20, 5, 1, 1) + Bytes{0},
                   "is no cel (a KiSS header of mark 32 and 5 bits a pixel)"},
        RefuseCase{"colour_cel_of_8_bits", kissgs(0x21, 8, 1, 1) + Bytes{0},
                   "is no cel (a KiSS header of mark 33 and 8 bits a pixel)"}),
    [](const auto& test_case) { return test_case.param.name; });

TEST(KissCel, FileErrorsGiveTheReason) {
    kiss::Cel cel;
    std::string why;
    EXPECT_FALSE(kiss::read_cel_file("/nonexistent/hat.cel", cel, why));
    EXPECT_EQ(why, "cannot be opened: No such file or directory");
}

}  // namespace
