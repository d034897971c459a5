// The conversion pass over whole inputs: layouts, bit depths, inherited entries, rotation, the
// palette limits, failures and the verbose listing.
#include "vintra/convert.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "conversion.h"

namespace {

using namespace vintra_test;
using kcf_test::contents;
using kcf_test::cut;
using kcf_test::File;
using kcf_test::file_with;
using kcf_test::repeat;

// Palettes with no header before them, 32 bytes each: ten make 320 bytes and sixteen make 512.
// Cutting 20 bytes off three palettes leaves 76, which is two whole palettes and 12 bytes of
// palette 2.
Bytes old_file(int palettes_in_file) {
    return palettes(palettes_in_file, [](int p) { return numbered12(p); });
}
// The palettes of old_file after a rotation by n, two bytes an entry. The count is that of the
// palettes written, which can be lower than the input's: sixteen palettes in the old layout give
// ten.
Bytes old_out(int palettes_out, int n) {
    return palettes(palettes_out, [n](int p) { return rotated(numbered12(p), n, 2); });
}
// A header and as many 24-bit palettes as it gives, so a case that needs the two to disagree has
// to cut bytes off the end.
Bytes gs24_file(int palettes_in_file, int colors = 16) {
    return concat({header(0x10, 24, uint16_t(colors), uint16_t(palettes_in_file)),
                   palettes(palettes_in_file, [colors](int p) { return numbered24(p, colors); })});
}
// Records only, three bytes an entry. The cases put the header in front themselves, because its
// count may differ from the records that follow: a header of 16 palettes is copied unchanged
// before ten records.
Bytes gs24_records(int records, int n, int colors = 16) {
    return palettes(records, [n, colors](int p) { return rotated(numbered24(p, colors), n, 3); });
}
// 24-bit palette p cut to 12 bits: red p, green k, blue 15.
Bytes gs24_as_old(int records, int n) {
    // The entries are cut to 12 bits first and rotated afterwards, in steps of two bytes. As each
    // entry is cut by itself, the order of the two steps makes no difference to the expected
    // bytes.
    return palettes(records, [n](int p) {
        Bytes r;
        for (int k = 0; k < 16; ++k) {
            Bytes e = entry12(p, k, 15);
            r.insert(r.end(), e.begin(), e.end());
        }
        return rotated(r, n, 2);
    });
}

// One run of the pass with all it should leave behind. A failing case also gives its output, since
// palettes written before the failure stay in the file; err is left out where the run should print
// nothing.
struct ConvertCase {
    std::string name;
    Bytes input;
    vintra::Settings settings;
    int status;
    Bytes output;
    std::string err = "";
};

// Holds no state: each case makes its own converter and temporary files through convert(), so the
// cases can run in any order or alone.
class Convert : public testing::TestWithParam<ConvertCase> {};

// Status, output and messages are checked with EXPECT, so a failing case reports all three at
// once.
TEST_P(Convert, WritesTheExpectedFile) {
    const ConvertCase& c = GetParam();
    Conversion run = convert(c.input, c.settings);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.output);
    EXPECT_EQ(run.err, c.err);
}

// Three groups need their numbers. Four colours rotated by 2 use a table of sixteen: entries 2 and
// 3 come first, then the black entries 4 and 5, hence Bytes(4, 0). Entries of zero bits take no
// input, so -g0 still writes ten black palettes, 320 bytes, though the header gives 3. Cutting 48
// bytes off three 24-bit palettes ends the input between records, while cutting 1 leaves 47 bytes
// of the last; the messages differ, but both runs keep the two whole records.
INSTANTIATE_TEST_SUITE_P(
    Layouts, Convert,
    testing::Values(
        ConvertCase{"old320_rotated", old_file(10), rotate_by(3), 0, old_out(10, 3)},
        ConvertCase{"old512_gives_ten_also_with_a", old_file(16), rotate_by(5, 1), 0,
                    old_out(10, 5)},
        ConvertCase{"old_of_four_is_four", old_file(4), rotate_by(0), 0, old_out(4, 0)},
        ConvertCase{"old_of_two_g_header_gives_two", old_file(2), rotate_by(3, 0, 1), 0,
                    concat({header(0x10, 12, 16, 2), old_out(2, 3)})},
        ConvertCase{"old_of_two_a_is_two", old_file(2), rotate_by(3, 1), 0, old_out(2, 3)},
        ConvertCase{"old_cut_short_within_ten", cut(old_file(3), 20), rotate_by(0, 0, 1), 1,
                    concat({header(0x10, 12, 16, 2), old_out(2, 0)}),
                    "the standard input is cut short: palette 2 has 12 of its 32 bytes\n"},
        ConvertCase{"old_cut_short_in_the_first", cut(old_file(1), 26), rotate_by(0, 0, 1), 1,
                    header(0x10, 12, 16, 0),
                    "the standard input is cut short: palette 0 has 6 of its 32 bytes\n"},
        ConvertCase{"old_of_four_g0_needs_ten", old_file(4), rotate_by(0, 0, 0), 1, old_out(4, 0),
                    "the standard input holds 4 palettes: -g0 writes ten\n"},
        ConvertCase{"gs24_header_copied_ten_records", gs24_file(16), rotate_by(2), 0,
                    concat({header(0x10, 24, 16, 16), gs24_records(10, 2)})},
        ConvertCase{"gs24_all_sixteen_with_a", gs24_file(16), rotate_by(2, 1), 0,
                    concat({header(0x10, 24, 16, 16), gs24_records(16, 2)})},
        ConvertCase{"gs24_g0_old_format", gs24_file(16), rotate_by(1, 0, 0), 0, gs24_as_old(10, 1)},
        ConvertCase{"gs24_g0_a_still_ten", gs24_file(16), rotate_by(1, 1, 0), 0,
                    gs24_as_old(10, 1)},
        ConvertCase{"gs24_five_g0_a_sixth_read_fails", gs24_file(5), rotate_by(4, 1, 0), 1,
                    gs24_as_old(5, 4), "the standard input holds 5 palettes: -g0 writes ten\n"},
        ConvertCase{"old_g_gets_a_header", old_file(10), rotate_by(6, 0, 1), 0,
                    concat({header(0x10, 12, 16, 10), old_out(10, 6)})},
        ConvertCase{"g_level_above_one_is_kissgs", old_file(10), rotate_by(6, 0, 9), 0,
                    concat({header(0x10, 12, 16, 10), old_out(10, 6)})},
        ConvertCase{"gs12_negative_g_keeps_layout", concat({header(0x10, 12, 16, 3), old_file(3)}),
                    rotate_by(7, 0, -5), 0, concat({header(0x10, 12, 16, 3), old_out(3, 7)})},
        ConvertCase{"gs24_256_colors_only_sixteen_move", gs24_file(2, 256), rotate_by(9, 1), 0,
                    concat({header(0x10, 24, 256, 2), gs24_records(2, 9, 256)})},
        ConvertCase{"gs24_many_palettes_a", gs24_file(300), rotate_by(15, 1), 0,
                    concat({header(0x10, 24, 16, 300), gs24_records(300, 15)})},
        ConvertCase{"four_colors_rotate_in_black",
                    concat({header(0x10, 12, 4, 2), numbered12(0, 4), numbered12(1, 4)}),
                    rotate_by(2), 0,
                    concat({header(0x10, 12, 4, 2), entry12(0, 13, 2), entry12(0, 12, 3),
                            Bytes(4, 0), entry12(1, 13, 2), entry12(1, 12, 3), Bytes(4, 0)})},
        ConvertCase{"zero_bit_entries_make_empty_records", concat({header(0x10, 0, 5, 3)}),
                    rotate_by(1, 1), 0, header(0x10, 0, 5, 3)},
        ConvertCase{"empty_records_of_the_largest_count", header(0x10, 12, 0, 65535),
                    rotate_by(1, 1), 0, header(0x10, 12, 0, 65535)},
        ConvertCase{"zero_bit_entries_to_old_format", concat({header(0x10, 0, 5, 3)}),
                    rotate_by(1, 1, 0), 0, Bytes(320, 0)},
        ConvertCase{"negative_rotate_stays_in_range", old_file(10), rotate_by(-1), 0,
                    old_out(10, 15)},
        ConvertCase{"most_negative_rotate", old_file(10), rotate_by(-32768), 0, old_out(10, 0)},
        ConvertCase{"rotate_nineteen_is_three", old_file(10), rotate_by(19), 0, old_out(10, 3)},
        ConvertCase{"header_gives_more_palettes_than_follow", cut(gs24_file(3), 48),
                    rotate_by(0, 1), 1, concat({header(0x10, 24, 16, 3), gs24_records(2, 0)}),
                    "the standard input ends after 2 of the 3 palettes its header gives\n"},
        ConvertCase{"record_cut_short", cut(gs24_file(3), 1), rotate_by(0, 1), 1,
                    concat({header(0x10, 24, 16, 3), gs24_records(2, 0)}),
                    "the standard input is cut short: palette 2 has 47 of its 48 bytes\n"}),
    [](const auto& test) { return test.param.name; });

// Inputs turned away before anything is written, so the expected output is empty, unlike the cut
// inputs above. The sizes isolate one rule each: a file of 80 bytes less 49 leaves 31, one short
// of the header; 257 colours of 12 bits are 514 bytes and break only the colour limit; 201 colours
// of 32 bits are 804 bytes and break only the byte limit.
INSTANTIATE_TEST_SUITE_P(
    Refused, Convert,
    testing::Values(ConvertCase{"shorter_than_magic",
                                Bytes{'K', 'i', 'S'},
                                rotate_by(0),
                                1,
                                {},
                                "the standard input is not a KCF file: shorter than 4 bytes\n"},
                    ConvertCase{"empty_input",
                                Bytes{},
                                rotate_by(0),
                                1,
                                {},
                                "the standard input is not a KCF file: shorter than 4 bytes\n"},
                    ConvertCase{"header_cut_short",
                                cut(gs24_file(1), 48 + 1),
                                rotate_by(0),
                                1,
                                {},
                                "the standard input is not a KCF file: its KiSS header is cut "
                                "short\n"},
                    ConvertCase{"cel_file_mark",
                                [] {
                                    Bytes b = gs24_file(1);
                                    // The file mark follows the four bytes of the magic.
                                    // Everything else stays valid, so the mark alone causes the
                                    // refusal.
                                    b[4] = 0x20;
                                    return b;
                                }(),
                                rotate_by(0),
                                1,
                                {},
                                "the standard input is not a KCF file: its KiSS header has file "
                                "mark 0x20, not 0x10\n"},
                    ConvertCase{"too_many_colors",
                                concat({header(0x10, 12, 257, 1), Bytes(514, 0)}),
                                rotate_by(0),
                                1,
                                {},
                                "the standard input has palettes of 257 colours of 12 bits: "
                                "vintra takes at most 256 colours and 800 bytes a palette\n"},
                    ConvertCase{"record_beyond_buffer",
                                concat({header(0x10, 32, 201, 1), Bytes(804, 0)}),
                                rotate_by(0),
                                1,
                                {},
                                "the standard input has palettes of 201 colours of 32 bits: "
                                "vintra takes at most 256 colours and 800 bytes a palette\n"}),
    [](const auto& test) { return test.param.name; });

// 12-bit files with inherited entries: entry 2 of palette 0 inherits the ramp grey (level 2),
// palette 1 gives entry 2 a colour, palettes 2 and 3 inherit it in turn. Entry 5 inherits in
// every palette, so it stays the grey of level 5 all the way down.
TEST(Convert, InheritedEntriesPassDownThroughSeveralPalettes) {
    Bytes input;
    for (int p = 0; p < 10; ++p) {
        for (int k = 0; k < 16; ++k) {
            // The loop makes ten palettes, so entry 2 inherits in palettes 2 to 9 as well and the
            // colour of palette 1 has to pass through eight of them.
            bool inherits = k == 5 || (k == 2 && p != 1);
            Bytes e = k == 2 && p == 1 ? entry12(12, 3, 9)
                      : inherits       ? Bytes{0x80, 0x80}
                                       : entry12(p, k, 0);
            input.insert(input.end(), e.begin(), e.end());
        }
    }
    Conversion run = convert(input, rotate_by(1));
    ASSERT_EQ(run.status, 0);
    // The loop below reads the output through a raw pointer up to byte 319, so a shorter output
    // has to stop the test here.
    ASSERT_EQ(run.out.size(), 320u);
    for (int p = 0; p < 10; ++p) {
        // Records are 32 bytes of two-byte entries. After the rotation by 1, input entry 2 is
        // output entry 1 at offset 2, and input entry 5 is output entry 4 at offset 8.
        const uint8_t* record = run.out.data() + 32 * p;
        // Input entry k is output entry k - 1.
        Bytes two(record + 2, record + 4), five(record + 8, record + 10);
        // Palette 0 has no palette before it to inherit from, so it shows the grey; from palette 1
        // on the given colour holds.
        EXPECT_EQ(two, p == 0 ? entry12(2, 2, 2) : entry12(12, 3, 9)) << p;
        EXPECT_EQ(five, entry12(5, 5, 5)) << p;
    }
}

TEST(Convert, VerboseListsEachPaletteAndItsRotation) {
    Bytes input = concat({header(0x10, 12, 16, 1), numbered12(10)});
    vintra::Settings s = rotate_by(1);
    s.verbose = 1;
    Conversion run = convert(input, s);
    ASSERT_EQ(run.status, 0);
    std::string in_line = "pal 0:", out_line = " -> ";
    // Both lines are built in one loop. For k = 0 the input group is "af0 " and the rotated one
    // "ae1 "; for k = 15 the index wraps to 0 and the last rotated group is "af0 " again.
    for (int k = 0; k < 16; ++k) {
        char group[8];
        std::snprintf(group, sizeof group, "%x%x%x ", 10, 15 - k, k);
        in_line += group;
        std::snprintf(group, sizeof group, "%x%x%x ", 10, 15 - (k + 1) % 16, (k + 1) % 16);
        out_line += group;
    }
    EXPECT_EQ(run.err, in_line + "\n" + out_line + "\n");
}

TEST(Convert, VerboseAtTwentyFourBitsGivesThreeLevels) {
    // Two colours are enough to show the spacing: two hexadecimal digits a level with leading
    // zeros kept, and two spaces after each entry, the last one included.
    Bytes input = concat({header(0x10, 24, 2, 1), Bytes{0xab, 0x01, 0xff, 0x10, 0x20, 0x30}});
    vintra::Settings s = rotate_by(0);
    s.verbose = 1;
    Conversion run = convert(input, s);
    EXPECT_EQ(run.err, "pal 0:ab 01 ff  10 20 30  \n -> ab 01 ff  10 20 30  \n");
}

// A verbose run decodes and encodes every entry; a quiet one may copy entries that take no
// part in the rotation. Both must write the same bytes, also past the first block of records.
TEST(Convert, VerboseAndQuietRunsWriteTheSameFile) {
    // 3000 records of 768 bytes are about 2.3 million bytes. With 256 colours, 240 entries of each
    // palette lie outside the rotation, which are the ones a quiet run may copy.
    Bytes input = gs24_file(3000, 256);
    vintra::Settings quiet = rotate_by(-5, 1);
    vintra::Settings verbose = quiet;
    verbose.verbose = 1;
    Conversion a = convert(input, quiet), b = convert(input, verbose);
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(b.status, 0);
    // A rotation by -5 equals one by 11 in sixteen entries. Checking against bytes built here also
    // catches a mistake that both runs share, which comparing them with each other would miss.
    EXPECT_EQ(a.out, concat({header(0x10, 24, 256, 3000), gs24_records(3000, 11, 256)}));
    EXPECT_EQ(a.out, b.out);
}

// The same for 12-bit inputs, whose quiet runs take the entries as words: palettes of every
// size against the 16 rotated entries, half their entries inheriting, kept or cut to the old
// format, over more records than one block holds.
TEST(Convert, TwelveBitQuietRunsWriteWhatVerboseRunsDo) {
    struct Case {
        uint16_t colors;
        int16_t gslevel;
        int16_t rotate;
    };
    // The colour counts lie below, at and just above 16, and at the top of the range. The levels
    // cover a kept layout (-1), the old format (0) and a header (1); the rotations include
    // negative ones and 19, which is past a full turn.
    const Case cases[] = {{1, -1, 3},  {4, 0, -5},   {15, -1, 7},  {16, -1, 1}, {16, 0, 19},
                          {17, 1, -1}, {255, -1, 9}, {256, -1, 2}, {256, 0, 14}};
    // A fixed seed gives the same input on each run, so a failure can be repeated. The product
    // wraps in 32 bits, which is well defined for unsigned numbers, and the byte is taken from bit
    // 16 up because the lowest bits of such a generator repeat quickly.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return uint8_t(seed >> 16);
    };
    for (const Case& c : cases) {
        const uint16_t count = 2100;
        Bytes input = header(0x10, 12, c.colors, count);
        for (int i = 0; i < count * c.colors; ++i) {
            // Roughly every second entry gets a random high nibble in its second byte, the place
            // of the inherit mark; the others get 0 there. The low nibble stays a random level in
            // both cases.
            const uint8_t mark = next() & 1 ? uint8_t(next() & 0xf0) : 0;
            input.push_back(next());
            input.push_back(uint8_t(mark | (next() & 0x0f)));
        }
        vintra::Settings quiet = rotate_by(c.rotate, 1, c.gslevel);
        vintra::Settings verbose = quiet;
        verbose.verbose = 1;
        Conversion a = convert(input, quiet), b = convert(input, verbose);
        const std::string at = "colours " + std::to_string(c.colors);
        EXPECT_EQ(a.status, 0) << at;
        EXPECT_EQ(b.status, 0) << at;
        EXPECT_TRUE(a.err.empty()) << at;
        // Two empty outputs, or two bare headers of 32 bytes, would also be equal, so the
        // comparison below counts only if records were written.
        EXPECT_GT(a.out.size(), 32u) << at;
        EXPECT_EQ(a.out, b.out) << at;
    }
}

// The device /dev/full refuses each write for lack of space. Buffered, the 320 bytes can wait in
// the stream and the error appears only at a flush; unbuffered, it appears at the write itself.
// The pass has to report both. It is called directly because convert() supplies its own output
// file.
TEST(Convert, FullOutputIsAWriteError) {
    for (bool unbuffered : {false, true}) {
        auto v = std::make_unique<vintra::Vintra>();
        v->settings = rotate_by(0);
        File in = file_with(old_file(10));
        std::FILE* full = std::fopen("/dev/full", "wb");
        ASSERT_NE(full, nullptr);
        // The buffering has to be set before anything else is done with the stream.
        if (unbuffered) std::setvbuf(full, nullptr, _IONBF, 0);
        File err(std::tmpfile());
        EXPECT_EQ(vintra::convert_palettes(*v, in.get(), full, err.get()), 1);
        EXPECT_EQ(text(contents(err.get())), "write error!\a\n");
        std::fclose(full);
    }
}

TEST(RotatePalette, EntryNBecomesEntryZero) {
    // The second number is the first modulo 16, brought into 0 to 15. C++ keeps the sign of the
    // dividend, so -17 % 16 is -1 and needs 16 added to give 15. The ends of int16_t are included:
    // 32767 is 2047 * 16 + 15, and -32768 is a whole number of turns.
    const std::pair<int16_t, int> cases[] = {{0, 0},      {3, 3},     {15, 15},  {16, 0},
                                             {19, 3},     {-1, 15},   {-17, 15}, {-16, 0},
                                             {32767, 15}, {-32768, 0}};
    vintra::ColorTable source{};
    // All 256 entries differ, so an entry taken from a wrong place, even from beyond the first
    // sixteen, cannot pass for the right one.
    for (int k = 0; k < 256; ++k) source[k] = vintra::InColor{uint8_t(k), 0, 0, uint8_t(k)};
    for (auto [n, first] : cases) {
        vintra::ColorTable out{};
        vintra::rotate_palette(out.data(), source.data(), n);
        for (int k = 0; k < 16; ++k) {
            ASSERT_EQ(out[k], source[(first + k) % 16]) << "n " << n << " k " << k;
        }
        // Source entry 16 is not the default colour, so a copy that ran one entry too far would
        // show here.
        EXPECT_EQ(out[16], vintra::InColor{}) << "only the first sixteen are filled";
    }
}

}  // namespace
