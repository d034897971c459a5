// The filter's side of the format: header routines on a stream and the entry coding.
#include "vintra/stream_codec.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/kcf/byte_file.h"

namespace {

using kcf::KcfFormat;
using vintra::InColor;
using namespace kcf_test;

// The test stops at a nonzero result, so such rows leave format and carried empty.
struct HeadCase {
    std::string name;
    Bytes file;
    int result;
    KcfFormat format;
    uint32_t carried;
};

class ReadHeader : public testing::TestWithParam<HeadCase> {};

TEST_P(ReadHeader, SetsTheInputShape) {
    const HeadCase& c = GetParam();
    std::array<uint8_t, 800> record{};
    vintra::KcfInput input;
    File f = file_with(c.file);
    ASSERT_EQ(vintra::read_kcf_header(f.get(), record, input), c.result);
    if (c.result != 0) return;
    EXPECT_EQ(input.format, c.format);
    EXPECT_EQ(input.carried, c.carried);
    EXPECT_TRUE(std::equal(c.file.begin(), c.file.begin() + c.carried, record.begin()));
}

// An old-format entry takes two bytes, so a palette of 16 takes 32. Of 70 bytes, 70 / 32 gives 2
// whole palettes, yet all 70 are carried, the odd 6 included. From 512 bytes the count stops at 10
// palettes and the carried bytes at 10 * 32 = 320. A kissgs header sets the format by itself: 7
// bits pass as they stand, and the 9 behind the header is not carried.
INSTANTIATE_TEST_SUITE_P(
    Heads, ReadHeader,
    testing::Values(
        HeadCase{"old_format_part_of_a_palette", {1, 2, 3, 4, 5, 6}, 0, {false, 12, 16, 0}, 6},
        HeadCase{"old_format_two_palettes", Bytes(64, 7), 0, {false, 12, 16, 2}, 64},
        HeadCase{"old_format_two_and_a_part", Bytes(70, 7), 0, {false, 12, 16, 2}, 70},
        HeadCase{"old_format_carries_ten_at_most", Bytes(512, 7), 0, {false, 12, 16, 10}, 320},
        HeadCase{"kissgs", concat({header(0x10, 24, 256, 300), {9}}), 0, {true, 24, 256, 300}, 0},
        HeadCase{"kissgs_odd_bits", header(0x10, 7, 1, 2), 0, {true, 7, 1, 2}, 0},
        HeadCase{"shorter_than_magic", {'K', 'i', 'S'}, 1, {}, 0},
        HeadCase{"header_cut_short", cut(header(0x10, 24, 16, 16), 1), 1, {}, 0},
        HeadCase{"cel_file_mark", header(0x20, 24, 16, 16), 1, {}, 0}),
    [](const auto& test) { return test.param.name; });

// The counts 0x0123 and 0x4567 have four different bytes, so swapped bytes or swapped fields would
// show.
TEST(WriteHeader, OldLayoutWritesNothingKissgsWritesThirtyTwoBytes) {
    File old_file(std::tmpfile());
    EXPECT_EQ(vintra::write_kcf_header(old_file.get(), KcfFormat{false, 12, 16, 10}), 0);
    EXPECT_TRUE(contents(old_file.get()).empty());
    File gs(std::tmpfile());
    EXPECT_EQ(vintra::write_kcf_header(gs.get(), KcfFormat{true, 12, 0x0123, 0x4567}), 0);
    EXPECT_EQ(contents(gs.get()), header(0x10, 12, 0x0123, 0x4567));
}

TEST(WriteHeader, ShortWriteFails) {
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    // Without a buffer the write reaches /dev/full at once and fails there. Buffered, the 32 bytes
    // would be accepted and the error would appear only at a flush or at fclose, after the result
    // was checked.
    std::setvbuf(full, nullptr, _IONBF, 0);
    EXPECT_EQ(vintra::write_kcf_header(full, KcfFormat{true, 24, 16, 16}), 1);
    std::fclose(full);
}

struct CodingCase {
    std::string name;
    uint8_t bits;
    Bytes entry;
    InColor color;
};

class DecodeEntry : public testing::TestWithParam<CodingCase> {};

TEST_P(DecodeEntry, GivesEightBitLevelsAndTheMark) {
    const CodingCase& c = GetParam();
    // A second entry behind the first shows that each entry is read from its own bytes.
    Bytes record = concat({c.entry, Bytes(c.entry.size(), 0x11)});
    InColor out[2];
    vintra::decode_entries(record.data(), c.bits, 2, out);
    EXPECT_EQ(out[0], c.color);
}

// At 12 bits 0xf3 holds the first level in its high nibble and the third in its low one, and 0x0a
// holds the second in its low nibble; each is doubled, so f, a, 3 become 0xff, 0xaa, 0x33. The
// high nibble of the second byte is the mark: 0x80 gives 8. Other widths copy bytes in order,
// leave absent levels at 0 and skip a fourth byte.
INSTANTIATE_TEST_SUITE_P(
    Entries, DecodeEntry,
    testing::Values(CodingCase{"twelve_bit", 12, {0xf3, 0x0a}, {0xff, 0xaa, 0x33, 0}},
                    CodingCase{"twelve_bit_inherit", 12, {0x80, 0x80}, {0x88, 0x00, 0x00, 8}},
                    CodingCase{"twentyfour_bit", 24, {0x7f, 0x80, 0xff}, {0x7f, 0x80, 0xff, 0}},
                    CodingCase{"one_byte_entry", 8, {0x5a}, {0x5a, 0, 0, 0}},
                    CodingCase{"no_byte_entry", 0, {}, {0, 0, 0, 0}},
                    CodingCase{"two_byte_sixteen_bit", 16, {0x12, 0x34}, {0x12, 0x34, 0, 0}},
                    CodingCase{"four_byte_entry", 32, {1, 2, 3, 4}, {1, 2, 3, 0}}),
    [](const auto& test) { return test.param.name; });

class EncodeEntry : public testing::TestWithParam<CodingCase> {};

TEST_P(EncodeEntry, WritesTheEntryBytesOnly) {
    const CodingCase& c = GetParam();
    // The spare byte shows whether the encoder stops at the entry's end.
    Bytes record(c.entry.size() + 1, 0xee);
    vintra::encode_entries(&c.color, c.bits, 1, record.data());
    EXPECT_EQ(Bytes(record.begin(), record.end() - 1), c.entry);
    EXPECT_EQ(record.back(), 0xee);
}

// Going back to 12 bits keeps only high nibbles: 0xff, 0xaf, 0x3c become f, a, 3. The mark 5 is
// not written, or the second byte would be 0x5a. At 32 bits the fourth byte must be set to 0,
// since the record starts out full of 0xee.
INSTANTIATE_TEST_SUITE_P(
    Entries, EncodeEntry,
    testing::Values(
        CodingCase{"twelve_bit_cuts_to_nibbles", 12, {0xf3, 0x0a}, {0xff, 0xaf, 0x3c, 5}},
        CodingCase{"twentyfour_bit", 24, {0x7f, 0x80, 0xff}, {0x7f, 0x80, 0xff, 1}},
        CodingCase{"one_byte_entry", 8, {0x5a}, {0x5a, 1, 2, 0}},
        CodingCase{"four_byte_entry_pads", 32, {1, 2, 3, 0}, {1, 2, 3, 0}}),
    [](const auto& test) { return test.param.name; });

}  // namespace
