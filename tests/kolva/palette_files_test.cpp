// Loading the colour file and single sets from KCF and MAG files into the bank, and saving the
// colour file: layouts, counts, what a failed load or save leaves behind.
#include "kolva/bank/palette_files.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "kolva/bank/colour_file_saves.h"
#include "pc98/put_error.h"
#include "scratch_dir.h"
#include "tests/tools/png_writer.h"

namespace kolva {
namespace {

using Bytes = std::string;  // file contents

using machine::PaletteEntry256;

// Fills the bank before a load, so that cells the load leaves alone can be told from those it
// writes. It cannot equal a numbered entry: there green and blue add up to 15, here to 4.
constexpr machine::PaletteEntry marker{1, 2, 3};

// The number is what the source holds, which can be more than the bank takes: a file of 20
// palettes gives 20 while 16 rows are filled.
LoadResult loaded(int palettes) {
    return {LoadOutcome::loaded, palettes};
}
constexpr LoadResult rejected{LoadOutcome::rejected};
constexpr LoadResult not_palettes{LoadOutcome::not_palettes};
constexpr LoadResult not_opened{LoadOutcome::not_opened};

// Builds the 32 bytes in front of KiSSGS records. Fields not given here stay 0, so a test can set
// one of them by hand and see whether a save keeps it.
Bytes header(uint8_t mark, uint8_t bits, uint16_t colors, uint16_t palettes) {
    Bytes h(32, '\0');
    // Four bytes replace four, so the length stays 32 and the records start where they should.
    h.replace(0, 4, "KiSS");
    h[4] = char(mark);
    h[5] = char(bits);
    // Both counts are two bytes, low byte first: 256 colours are stored as 0, 1.
    h[8] = char(colors & 0xff), h[9] = char(colors >> 8);
    h[10] = char(palettes & 0xff), h[11] = char(palettes >> 8);
    return h;
}

// Palette p, entry k: red p & 15, green 15 - k, blue k.
machine::PaletteEntry numbered(int p, int k) {
    // Green comes first in an entry. Red repeats every 16 palettes, so palettes 0 and 16 look the
    // same.
    return machine::PaletteEntry{uint8_t(15 - k), uint8_t(p & 15), uint8_t(k)};
}
// Two bytes an entry, red and blue packed into the first and green in the second, which makes 32
// bytes a palette. Palette 1, entry 2 is 0x12 0x0d.
Bytes old_records(int palettes) {
    Bytes b;
    for (int p = 0; p < palettes; ++p) {
        for (int k = 0; k < 16; ++k) {
            b += char(((p & 15) << 4) | k);
            b += char(15 - k);
        }
    }
    return b;
}
// Three bytes an entry, red, green, blue, with the level in the high four bits. The low bits
// differ from channel to channel and have to drop out in a 4-bit bank: palette 1, entry 2 is 0x1c
// 0xd0 0x2f and loads as red 1, green 13, blue 2.
Bytes records24(int palettes, int colors = 16) {
    Bytes b;
    for (int p = 0; p < palettes; ++p) {
        for (int k = 0; k < colors; ++k) {
            b += char(((p & 15) << 4) | 0x0c);
            b += char((15 - (k & 15)) << 4);
            b += char(((k & 15) << 4) | 0x0f);
        }
    }
    return b;
}
Bytes gs24(int palettes, int colors = 16) {
    return header(0x10, 24, uint16_t(colors), uint16_t(palettes)) + records24(palettes, colors);
}

// The signature takes 8 bytes and the comment with its closing 0x1a another 17. The 32-byte head
// therefore starts at 8 + 17 and the palette 32 bytes later, offsets that other tests use to cut
// or change the file.
Bytes mag(const Bytes& palette) {
    Bytes head(32, '\0');
    // This byte chooses the number of colours: 0 stands for 16 here, and the 256-colour test sets
    // it to 0x80.
    head[3] = 0;
    return "MAKI02  PC98user comment\x1a" + head + palette;
}

// An indexed PNG of `colours` entries coloured as records24's palette `p`, 8 x 2 pixels of
// entries 0.. in turn, at `bit_depth` bits an index.
Bytes indexed_png(const test_support::ScratchDir& dir, int colours, int p, int bit_depth = 8) {
    std::vector<tools_test::Rgb8> palette;
    for (int k = 0; k < colours; ++k)
        palette.push_back({uint8_t(((p & 15) << 4) | 0x0c), uint8_t((15 - (k & 15)) << 4),
                           uint8_t(((k & 15) << 4) | 0x0f)});
    std::vector<uint8_t> indices;
    // The remainder keeps each pixel inside the palette, even for a picture of two colours.
    for (int i = 0; i < 16; ++i) indices.push_back(uint8_t(i % colours));
    const std::string path = dir.path("made.png");
    tools_test::write_indexed_png(path, 8, 2, indices, palette, bit_depth);
    // Returns the contents, so the next call may overwrite made.png without harm to an earlier
    // result.
    return dir.read("made.png");
}

class PaletteFilesTest : public ::testing::Test {
  protected:
    PaletteFilesTest() {
        // The tests open files by bare name, so the scratch directory has to be entered first.
        dir.enter();
        for (PaletteSet& row : store.bank) row.fill(marker);
    }
    // Rows whose entries were not loaded must still hold the marker.
    void expect_rows(int first_row, int rows, int first_palette, int colors = 16) {
        // Looks at the whole bank, not just the rows loaded. Row first_row + i has to hold palette
        // first_palette + i, and with rows 0 the bank has to be untouched.
        for (int r = 0; r < bank_rows; ++r) {
            for (int k = 0; k < 16; ++k) {
                bool loaded = r >= first_row && r < first_row + rows && k < colors;
                machine::PaletteEntry want =
                    loaded ? numbered(first_palette + r - first_row, k) : marker;
                // Leaves the helper at the first wrong cell, so one shifted row does not print a
                // message for each cell of the bank.
                ASSERT_EQ(store.bank[r][k], want) << "row " << r << " entry " << k;
            }
        }
    }
    test_support::ScratchDir dir;
    // machine, store and palette_files have to stay above io, which is built from them.
    machine::Machine machine;
    PaletteStore store{machine};
    PaletteFiles palette_files;
    // Messages as the editor reports them, here without a program name.
    PaletteIo io{machine, store, palette_files, [](const std::string& message) {
                     // The message goes through "%s", so a percent sign in a file name is not read
                     // as a format.
                     pc98::put_error(nullptr, "%s", message.c_str());
                 }};
    const char* colour_file = "kolvatemp.kcf";
};

struct ColourFileCase {
    std::string name;
    std::function<void(test_support::ScratchDir&)> make;
    LoadResult result;
    // Can be lower than the count in result: 16 for a file of 20. The cases that fail expect 16 as
    // well.
    int16_t loaded_sets;
    // Compared after a successful load only; in the other cases it just decides how the toggle
    // stands beforehand.
    bool kissgs_mode;
    int rows;  // rows 1.. filled with file palettes 0..
    int colors = 16;
};

class LoadColourFile : public PaletteFilesTest,
                       public ::testing::WithParamInterface<ColourFileCase> {};

TEST_P(LoadColourFile, FillsRowsOneToSixteen) {
    const ColourFileCase& c = GetParam();
    // Starts from the opposite of the expected value, so a load that forgot to set the toggle
    // would fail.
    palette_files.kissgs_mode = !c.kissgs_mode;  // a successful load sets it
    c.make(dir);
    EXPECT_EQ(load_all_sets(io, colour_file), c.result);
    EXPECT_EQ(palette_files.loaded_sets, c.loaded_sets);
    if (c.result.loaded()) {
        EXPECT_EQ(palette_files.kissgs_mode, c.kissgs_mode);
    }
    // Runs for failed loads too, where rows is 0 and a partly filled bank would show.
    expect_rows(1, c.rows, 0, c.colors);
}

// The lambda keeps its own copy of the bytes because it runs long after the case was built. The
// name is kept as a pointer and has to be a literal.
auto file(const char* name, Bytes bytes) {
    return [name, bytes](test_support::ScratchDir& d) { d.write(name, bytes); };
}

// Old files are judged by length, 32 bytes a palette: 320 is ten, 330 leaves ten bytes over and
// fails, and 17 palettes are one too many. In kissgs_record_cut_short the header promises 5
// palettes, but 3 records of 48 bytes and 20 bytes of a fourth follow, so 3 load.
INSTANTIATE_TEST_SUITE_P(
    Files, LoadColourFile,
    ::testing::Values(
        ColourFileCase{"missing", [](test_support::ScratchDir&) {}, not_opened, 16, false, 0},
        ColourFileCase{"old320", file("kolvatemp.kcf", old_records(10)), loaded(10), 10, false, 10},
        ColourFileCase{"old512", file("kolvatemp.kcf", old_records(16)), loaded(16), 16, false, 16},
        ColourFileCase{"name_in_other_case", file("KOLVATEMP.KCF", old_records(16)), loaded(16), 16,
                       false, 16},
        ColourFileCase{"kissgs16", file("kolvatemp.kcf", gs24(16)), loaded(16), 16, true, 16},
        ColourFileCase{"kissgs20_held_to_16", file("kolvatemp.kcf", gs24(20)), loaded(20), 16, true,
                       16},
        ColourFileCase{"kissgs_four_colours", file("kolvatemp.kcf", gs24(3, 4)), loaded(3), 3, true,
                       3, 4},
        ColourFileCase{"kissgs_record_cut_short",
                       file("kolvatemp.kcf", gs24(5).substr(0, 32 + 48 * 3 + 20)), loaded(3), 3,
                       true, 3},
        ColourFileCase{"wrong_file_mark",
                       file("kolvatemp.kcf", header(0x20, 24, 16, 16) + records24(16)), rejected,
                       16, false, 0},
        ColourFileCase{"empty", file("kolvatemp.kcf", ""), not_palettes, 16, false, 0},
        ColourFileCase{"not_a_palette_file", file("kolvatemp.kcf", Bytes(400, 'x')), not_palettes,
                       16, false, 0},
        ColourFileCase{"old_eleven_palettes", file("kolvatemp.kcf", old_records(11)), loaded(11),
                       11, false, 11},
        ColourFileCase{"old_one_palette", file("kolvatemp.kcf", old_records(1)), loaded(1), 1,
                       false, 1},
        ColourFileCase{"old_length_of_no_whole_palettes",
                       file("kolvatemp.kcf", old_records(11).substr(0, 330)), not_palettes, 16,
                       false, 0},
        ColourFileCase{"old_seventeen_palettes", file("kolvatemp.kcf", old_records(17)),
                       not_palettes, 16, false, 0},
        ColourFileCase{"kissgs_eight_bits",
                       file("kolvatemp.kcf", header(0x10, 8, 16, 4) + Bytes(64, '\x11')), rejected,
                       16, true, 0},
        ColourFileCase{"kissgs_no_colours",
                       file("kolvatemp.kcf", header(0x10, 24, 0, 4) + records24(4)), rejected, 16,
                       true, 0}),
    [](const auto& test) { return test.param.name; });

TEST_F(PaletteFilesTest, RejectedKissgsHeaderStillSetsTheLoadedLayout) {
    // The mark is 0x20 where a palette file has 0x10; the rest of the file would load.
    dir.write("kolvatemp.kcf", header(0x20, 24, 16, 16) + records24(16));
    palette_files.kissgs_mode = false;
    EXPECT_EQ(load_all_sets(io, colour_file), rejected);
    // kcf_kissgs tells the layout last seen and follows even a rejected file, while kissgs_mode,
    // which a save goes by, waits for a load that succeeds.
    EXPECT_TRUE(palette_files.kcf_kissgs);
    EXPECT_FALSE(palette_files.kissgs_mode);
}

TEST(IdentifyPaletteFile, ByPrefixThenBySize) {
    struct Case {
        Bytes bytes;
        std::size_t n;
        PaletteFileKind kind;
    };
    // Without a known prefix the size decides: whole palettes of 32 bytes, from 1 to 16. 31, 330
    // and 400 are no multiples of 32, while 544 and 1024 are 17 and 32 palettes. "MAKI02 x" lacks
    // the second blank of the MAG signature, so it falls back to its size and passes as an old
    // file.
    const Case cases[] = {{"KiSS", 4, kcf_kissgs_file},     {"KiSS\x10", 320, kcf_kissgs_file},
                          {"MAKI02  ", 8, mag_file},        {"MAKI02  PC98", 512, mag_file},
                          {"MAKI02 x", 320, kcf_old_file},  {"KiS", 3, not_palette_file},
                          {"MAKI02 ", 7, not_palette_file}, {"xxxx", 320, kcf_old_file},
                          {"xxxx", 512, kcf_old_file},      {"xxxx", 400, not_palette_file},
                          {"xxxx", 32, kcf_old_file},       {"xxxx", 224, kcf_old_file},
                          {"xxxx", 31, not_palette_file},   {"xxxx", 544, not_palette_file},
                          {"xxxx", 330, not_palette_file},  {"xxxx", 1024, not_palette_file}};
    for (const Case& c : cases) {
        // Zeros fill the buffer up to the size passed in, so there are n bytes to read. The
        // condition keeps the unsigned subtraction from wrapping if the text is longer than n.
        Bytes padded = c.bytes + Bytes(c.n > c.bytes.size() ? c.n - c.bytes.size() : 0, '\0');
        EXPECT_EQ(identify_palette_file(reinterpret_cast<const uint8_t*>(padded.data()), c.n),
                  c.kind)
            << c.bytes << " " << c.n;
    }
}

TEST_F(PaletteFilesTest, LoadOneSetTakesTheFilePaletteBeforeTheRow) {
    dir.write("sets.kcf", old_records(16));
    palette_files.kissgs_mode = true;
    // After the name come row, column, rows and columns. Row 1 belongs to the file's first
    // palette, so row 5 takes palette 4, counted from 0.
    EXPECT_EQ(load_sets(io, "sets.kcf", 5, 0, 1, 16), loaded(16));
    expect_rows(5, 1, 4);
    EXPECT_FALSE(palette_files.kcf_kissgs);
    EXPECT_TRUE(palette_files.kissgs_mode) << "only the colour file sets the toggle";

    // Row 0 has no palette before it and takes palette 0, the same one row 1 would get.
    EXPECT_EQ(load_sets(io, "sets.kcf", 0, 0, 1, 16), loaded(16));
    for (int k = 0; k < 16; ++k) EXPECT_EQ(store.bank[0][k], numbered(0, k));
}

TEST_F(PaletteFilesTest, LoadOneSetIsRefusedWithoutRowsColumnsOrPlace) {
    dir.write("sets.kcf", old_records(16));
    // In the order of load_sets: no rows, no columns, a row of -1 and a column of -1.
    const int16_t refused[][4] = {{5, 0, 0, 16}, {5, 0, 1, 0}, {-1, 0, 1, 16}, {5, -1, 1, 16}};
    for (const auto& r : refused) {
        EXPECT_EQ(load_sets(io, "sets.kcf", r[0], r[1], r[2], r[3]),
                  LoadResult{LoadOutcome::refused});
    }
    expect_rows(0, 0, 0);
}

TEST_F(PaletteFilesTest, LoadOneSetFromAMagPicture) {
    Bytes palette;
    // A MAG entry is green, red, blue, and the high four bits give the level: 0xf0 0x8f 0x0f
    // becomes 15, 8, 0.
    for (int k = 0; k < 16; ++k) palette += k == 0 ? Bytes("\xf0\x8f\x0f") : Bytes("\x10\x20\x30");
    dir.write("doll.mag", mag(palette));
    // Set beforehand, so that a load which changed the layout would show.
    palette_files.kcf_kissgs = true;
    EXPECT_EQ(load_sets(io, "doll.mag", 7, 0, 1, 16), loaded(1));
    EXPECT_EQ(store.bank[7][0], (machine::PaletteEntry{15, 8, 0}));
    EXPECT_EQ(store.bank[7][15], (machine::PaletteEntry{1, 2, 3}));
    EXPECT_EQ(store.bank[6][0], marker);
    EXPECT_EQ(store.bank[8][0], marker);
    EXPECT_TRUE(palette_files.kcf_kissgs) << "a MAG file leaves the layout alone";
}

// "Load 1set" of a source of more than 16 colours: one palette whole, 16 colours a row from row
// 1 on, whatever the current row, at the bank's depth; a wide bank takes the palette it shows;
// only rows the grid shows, and only the source's colours, change.
TEST_F(PaletteFilesTest, LoadOneSetOfA256ColourSourceFillsRowsOneToSixteen) {
    struct Case {
        const char* name;
        Bytes file;
        bool wide;
        // shown_palette matters when the bank is wide; the narrow cases leave it at 0.
        int16_t shown_palette, row_count, current_row;
        int colours;  // the source's, from colour 0
        int palette;  // the source's palette expected
    };
    Bytes palette256;
    // Stored green, red, blue, as a MAG palette is. Red 0x9c makes the colours equal to those of a
    // palette number 9, which is why the MAG case expects 9.
    for (int k = 0; k < 256; ++k)
        palette256 += {char((15 - (k & 15)) << 4), char(0x9c), char(((k & 15) << 4) | 0x0f)};
    Bytes mag256 = mag(palette256);
    // 8 + 17 is where the head starts, and 3 is the byte that mag left at 0.
    mag256[8 + 17 + 3] = char(0x80);  // the header's mode: 256 colours
    // The colours expected follow from the rows. A grid of 3 rows shows rows 1 and 2 beside row 0,
    // which gives 32 colours, and one of 5 rows gives 64. A source of 40 colours fills rows 1 and
    // 2 and the first 8 entries of row 3. If the wide bank shows palette 1 and the source has just
    // one palette, palette 0 is taken.
    const Case cases[] = {
        {"16-colour bank, row 5 current", gs24(2, 256), false, 0, 17, 5, 256, 0},
        {"row 0 current", gs24(2, 256), false, 0, 17, 0, 256, 0},
        {"wide bank showing palette 1", gs24(2, 256), true, 1, 17, 3, 256, 1},
        {"wide bank showing a palette the source lacks", gs24(1, 256), true, 1, 17, 3, 256, 0},
        {"a grid of 3 rows", gs24(2, 256), false, 0, 3, 1, 32, 0},
        {"a source of 40 colours", gs24(2, 40), false, 0, 17, 1, 40, 0},
        {"a MAG picture of 256 colours", mag256, false, 0, 17, 2, 256, 9},
        {"an 8-bit PNG of 256 colours", indexed_png(dir, 256, 5), false, 0, 17, 4, 256, 5},
        {"an 8-bit PNG of 40 colours, wide bank", indexed_png(dir, 40, 6), true, 2, 17, 0, 40, 6},
        {"an 8-bit PNG of 256 colours, a grid of 5 rows", indexed_png(dir, 256, 7), false, 0, 5, 3,
         64, 7},
    };
    for (const Case& c : cases) {
        // Each case needs a bank full of markers, or cells left by the case before would pass for
        // loaded ones.
        for (PaletteSet& row : store.bank) row.fill(marker);
        // The wide bank holds 8 bits a channel and the other 4, and the colours expected are
        // brought to the same depth below.
        store.bits = c.wide ? 8 : 4;
        store.place.wide = c.wide;
        store.palette_shown = c.shown_palette;
        store.row_count = c.row_count;
        dir.write("source.kcf", c.file);
        EXPECT_EQ(load_sets(io, "source.kcf", c.current_row, 0, 1, 16), loaded(1)) << c.name;
        for (int r = 0; r < bank_rows; ++r) {
            for (int k = 0; k < 16; ++k) {
                // Row 3, entry 5 is colour 2 * 16 + 5 = 37. For row 0 the number is negative, so
                // the check of r has to stand beside it.
                const int colour = (r - 1) * 16 + k;
                // Record p's colour k: red p << 4 | 0x0c (a MAG's 0x9c), green and blue by k.
                const PaletteEntry256 source{uint8_t((15 - k) << 4), uint8_t(c.palette << 4 | 0x0c),
                                             uint8_t(k << 4 | 0x0f)};
                // The source colour is reduced to the bank's depth before comparing; the marker
                // was put in as it is and is compared as it is.
                const BankCell want = r >= 1 && colour < c.colours && r < c.row_count
                                          ? BankCell(source).at_bits(store.bits)
                                          : BankCell(marker);
                ASSERT_EQ(store.bank[r][k], want) << c.name << ": row " << r << " entry " << k;
            }
        }
    }
}

TEST_F(PaletteFilesTest, DamagedMagPicturesChangeNothing) {
    // 48 bytes are 16 entries of three; the last damaged file has 47 of them.
    Bytes palette(48, '\x70');
    const Bytes damaged[] = {
        "MAKI02  no zero byte anywhere", mag(palette).substr(0, 8 + 17 + 20),  // header cut short
        mag(palette).substr(0, 8 + 17 + 32 + 47)                               // palette cut short
    };
    for (const Bytes& bytes : damaged) {
        dir.write("bad.mag", bytes);
        EXPECT_EQ(load_sets(io, "bad.mag", 3, 0, 1, 16), rejected) << bytes.size();
        // With no rows expected, this requires a marker in each cell of the bank.
        expect_rows(0, 0, 0);
    }
}

// A PNG of at most 16 colours is a 16-colour source: its entries go into the current row at the
// bank's depth, and the row's other entries stay.
TEST_F(PaletteFilesTest, LoadOneSetOfAPngOfSixteenColoursOrFewerFillsItsEntriesOfTheRow) {
    struct Case {
        // bit_depth is the size of a pixel's index in the PNG, bits the depth of a channel in the
        // bank. The two are independent.
        int colours, bit_depth, bits;
    };
    for (const Case& c : {Case{16, 8, 4}, Case{5, 4, 4}, Case{2, 1, 8}}) {
        for (PaletteSet& row : store.bank) row.fill(marker);
        store.bits = uint8_t(c.bits);
        dir.write("few.png", indexed_png(dir, c.colours, 3, c.bit_depth));
        ASSERT_EQ(load_sets(io, "few.png", 7, 0, 1, 16), loaded(1)) << c.colours;
        for (int r = 0; r < bank_rows; ++r) {
            for (int k = 0; k < 16; ++k) {
                const PaletteEntry256 source{uint8_t((15 - k) << 4), uint8_t(3 << 4 | 0x0c),
                                             uint8_t(k << 4 | 0x0f)};
                // Entries from c.colours on keep the marker, so a palette of 5 leaves entries 5 to
                // 15 of row 7 alone.
                const BankCell want = r == 7 && k < c.colours ? BankCell(source).at_bits(store.bits)
                                                              : BankCell(marker);
                ASSERT_EQ(store.bank[r][k], want) << c.colours << ": row " << r << " entry " << k;
            }
        }
    }
}

// A PNG that gives no palette is refused as a damaged MAG is, with a read error saying why.
TEST_F(PaletteFilesTest, PngPicturesWithoutAPaletteChangeNothingAndSayWhy) {
    tools_test::write_rgb_png(dir.path("rgb.png"), 2, 2, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {}});
    tools_test::write_gray_png(dir.path("grey.png"), 2, 1, {0, 255}, 8);
    // 641 pixels are one more than the widest picture accepted; the palette itself is in order, so
    // the size has to be the reason given.
    tools_test::write_indexed_png(dir.path("wide.png"), 641, 1, std::vector<uint8_t>(641),
                                  {{1, 2, 3}});
    const Bytes whole = indexed_png(dir, 256, 5);
    Bytes bad_crc = whole;
    // The signature takes 8 bytes, the chunk's length and type 8 and its data 13, so the checksum
    // starts at 29. Flipping one bit leaves the palette intact but the check has to fail.
    bad_crc[8 + 8 + 13] ^= 0x01;  // the header chunk's CRC
    // The cut at 8 + 25 + 100 keeps the signature, the whole 25-byte header chunk and 100 bytes of
    // what follows.
    const struct {
        const char* name;
        Bytes bytes;
        const char* reason;
    } cases[] = {
        {"an RGB PNG", dir.read("rgb.png"), "it is a PNG picture without a palette"},
        {"a grey PNG", dir.read("grey.png"), "it is a PNG picture without a palette"},
        {"a PNG wider than the screen", dir.read("wide.png"),
         "it is 641 x 1 pixels; a palette is taken from at most 640 x 400"},
        {"a PNG cut in its palette", whole.substr(0, 8 + 25 + 100),
         "it is a damaged PNG picture ("},
        {"a PNG of a wrong CRC", bad_crc, "it is a damaged PNG picture ("},
        {"the signature alone", whole.substr(0, 8), "it is a damaged PNG picture ("},
    };
    for (const auto& c : cases) {
        for (PaletteSet& row : store.bank) row.fill(marker);
        dir.write("bad.png", c.bytes);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(load_sets(io, "bad.png", 3, 0, 1, 16), rejected) << c.name;
        const std::string message = ::testing::internal::GetCapturedStderr();
        // Only the start is compared, because the damaged files' reason goes on with details after
        // the bracket.
        EXPECT_EQ(message.rfind("``bad.png'' read error!\a\n" + std::string(c.reason), 0), 0u)
            << c.name << ": " << message;
        expect_rows(0, 0, 0);
    }
}

std::string saved(test_support::ScratchDir& dir, const char* name = "kolvatemp.kcf") {
    return dir.read(name);
}

TEST_F(PaletteFilesTest, SaveKeepsTheFilesPalettesAndAddsRowsGivenColours) {
    dir.write("kolvatemp.kcf", old_records(10));
    ASSERT_EQ(load_all_sets(io, colour_file), loaded(10));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(save_all_sets(io, colour_file), SaveResult::saved);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // Rows 11 to 16 still hold the marker from the fixture. They are not empty, but nothing has
    // changed them since the load, so they do not join the file.
    EXPECT_EQ(saved(dir), old_records(10)) << "rows 11 to 16 held what they held before the load";

    // A row below the file's palettes that takes colours joins the file, with the rows between.
    store.bank[13][3] = machine::PaletteEntry{4, 5, 6};
    EXPECT_EQ(save_all_sets(io, colour_file), SaveResult::saved);
    Bytes out = saved(dir);
    // Row 13 is the lowest row with new colours, so the file grows from 10 to 13 palettes and
    // takes rows 11 and 12 with it.
    ASSERT_EQ(out.size(), 13 * 32u);
    EXPECT_EQ(out.substr(0, 320), old_records(10));
    // Byte 320 is where row 11 starts, the first palette past the original ten.
    EXPECT_EQ(out.substr(320, 2), Bytes("\x23\x01", 2)) << "marker green 1, red 2, blue 3";
    // Row 13 is the file's palette 12, and entry 3 lies 6 bytes into it. Green 4, red 5, blue 6 is
    // written as 0x56 0x04.
    EXPECT_EQ(out.substr(12 * 32 + 6, 2), Bytes("\x56\x04", 2));

    // An empty row does not: emptied again, the file is back to its own ten.
    store.bank[13].fill(empty_cell);
    store.bank[12].fill(empty_cell);
    store.bank[11].fill(empty_cell);
    EXPECT_EQ(save_all_sets(io, colour_file), SaveResult::saved);
    EXPECT_EQ(saved(dir).size(), 320u);

    palette_files.kissgs_mode = true;
    EXPECT_EQ(save_all_sets(io, colour_file), SaveResult::saved);
    out = saved(dir);
    // The same ten palettes in the other layout: a 32-byte header and 48 bytes each.
    ASSERT_EQ(out.size(), 32 + 10 * 48u);
    EXPECT_EQ(out.substr(0, 32), header(0x10, 24, 16, 10));
    // A level fills both halves of its byte, so 15 goes out as 0xff and not as 0xf0.
    EXPECT_EQ(out.substr(32, 3), Bytes("\x00\xff\x00", 3)) << "row 1 entry 0: red 0 green 15";
}

TEST_F(PaletteFilesTest, KissgsSaveKeepsTheHeaderAndTheColoursTheBankDoesNotHold) {
    // 20 palettes of 20 colours at 12 bits, with bytes in the reserved fields.
    Bytes head = header(0x10, 12, 20, 20);
    // Bytes that header leaves at 0; other values show whether a save copies the old header or
    // builds a new one.
    head[6] = '\x5a', head[20] = '\x7e';
    Bytes records;
    // 37 is odd, so any 256 bytes in a row all differ, and a record written to the wrong place
    // would be seen.
    for (int i = 0; i < 20 * 20 * 2; ++i) records += char(i * 37 + 5);
    dir.write("kolvatemp.kcf", head + records);
    ASSERT_EQ(load_all_sets(io, colour_file), loaded(20));
    ASSERT_EQ(save_all_sets(io, colour_file), SaveResult::saved);
    // The bank has room for 16 palettes of 16 colours, the file has 20 of 20. The rest has to come
    // from the file as it was, so the save must give the same bytes back.
    EXPECT_EQ(saved(dir), head + records);

    store.bank[1][0] = machine::PaletteEntry{1, 2, 3};
    ASSERT_EQ(save_all_sets(io, colour_file), SaveResult::saved);
    Bytes want = head + records;
    // Row 1, entry 0 is the first entry after the header, two bytes at 12 bits. The bytes after it
    // have to stay.
    want.replace(32, 2, Bytes("\x23\x01", 2));
    EXPECT_EQ(saved(dir), want);
}

// A header that counts more or fewer palettes than the whole records after it keeps its count
// until a row below the file's palettes takes colours; the bytes no row lands on stay.
TEST_F(PaletteFilesTest, HeaderCountStaysUntilARowJoinsTheFile) {
    struct Case {
        const char* name;
        Bytes file;
        // The count in the header once row 3 has joined the file.
        uint16_t saved_count;
        const char* message;
    };
    // Less than the 48 bytes of a record, so it counts as no palette.
    const Bytes partial(20, '\x5a');
    const Case cases[] = {
        {"cut short", header(0x10, 24, 16, 4) + records24(2) + partial, 4,
         "``kolvatemp.kcf'' is cut short: it holds 2 of its 4 palettes\a\n"},
        {"counts fewer", header(0x10, 24, 16, 2) + records24(4), 3, ""},
    };
    for (const Case& c : cases) {
        for (PaletteSet& row : store.bank) row.fill(marker);
        dir.write("kolvatemp.kcf", c.file);
        ::testing::internal::CaptureStderr();
        // Both files load 2 palettes, one because no more whole records follow, the other because
        // its header says so.
        ASSERT_EQ(load_all_sets(io, colour_file), loaded(2)) << c.name;
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.message) << c.name;
        ASSERT_EQ(save_all_sets(io, colour_file), SaveResult::saved) << c.name;
        // Saved without a change, the file keeps its count and the bytes past the loaded palettes.
        EXPECT_EQ(saved(dir), c.file) << c.name;

        // Row 3 is the first row below the two palettes loaded and becomes the file's third.
        store.bank[3][0] = machine::PaletteEntry{4, 5, 6};
        ASSERT_EQ(save_all_sets(io, colour_file), SaveResult::saved) << c.name;
        Bytes want = c.file;
        // Byte 10 is the low half of the count. It rises from 2 to 3 in one case and stays 4 in
        // the other, where 4 already covers the third palette.
        want[10] = char(c.saved_count);
        Bytes record;
        for (int k = 0; k < 16; ++k)
            record += k == 0 ? Bytes("\x55\x44\x66") : Bytes("\x22\x11\x33");
        // The short file has 32 + 96 + 20 = 148 bytes and has to grow to 176 for a third record.
        // The other has 224 already, and its fourth record stays.
        want.resize(std::max<std::size_t>(want.size(), 32 + 3 * 48));
        // In the short file the new record lies over the 20 loose bytes; in the other it replaces
        // the third record.
        want.replace(32 + 2 * 48, 48, record);
        EXPECT_EQ(saved(dir), want) << c.name;
    }
}

// A 12-bit green byte's marks are the file's: the cell holds the level alone, and an entry left
// in its place keeps its bytes. A cell put elsewhere is written as its level, an empty one as
// the empty entry, 0x80 in every byte, at 12 and at 24 bits.
TEST_F(PaletteFilesTest, MarksStayInTheFileAndEmptyCellsGoOutAsTheEmptyEntry) {
    Bytes file = old_records(2);
    // Entry k of the first palette has its green byte at 2 * k + 1.
    file[2 * 2 + 1] = '\x35';  // entry 2: the filter's inherit mark over level 5
    file[2 * 3 + 1] = '\x9a';  // entry 3: the editor's empty mark, with other bits
    dir.write("kolvatemp.kcf", file);
    ASSERT_EQ(load_all_sets(io, colour_file), loaded(2));
    // The level is the low four bits of 0x35; red 0 and blue 2 come from the byte before it.
    EXPECT_EQ(store.bank[1][2], (machine::PaletteEntry{5, 0, 2}));
    EXPECT_TRUE(is_empty(store.bank[1][3]));
    ASSERT_EQ(save_all_sets(io, colour_file), SaveResult::saved);
    // The cells were not changed, so the marks that the bank does not hold have to come back from
    // the file.
    EXPECT_EQ(saved(dir), file);

    // Copies the marked entry and the empty one to places of their own, where the file's old bytes
    // no longer apply.
    store.write_cell(1, 4, store.bank[1][2]);
    store.write_cell(1, 5, store.bank[1][3]);
    ASSERT_EQ(save_all_sets(io, colour_file), SaveResult::saved);
    Bytes want = file;
    // Entry 4 goes out as red 0, blue 2, green 5 without the mark, and entry 5 as the empty entry.
    want.replace(2 * 4, 4, Bytes("\x02\x05\x80\x80", 4));
    EXPECT_EQ(saved(dir), want);

    palette_files.kissgs_mode = true;
    ASSERT_EQ(save_all_sets(io, colour_file), SaveResult::saved);
    const Bytes wide = saved(dir);
    ASSERT_EQ(wide.size(), 32 + 2 * 48u);
    // Entries 2 to 5 in the new layout. Entry 2 loses its mark and entry 3 its other bits here,
    // since each is written from its cell.
    EXPECT_EQ(wide.substr(32 + 2 * 3, 4 * 3),
              Bytes("\x00\x55\x22\x80\x80\x80\x00\x55\x22\x80\x80\x80", 12));
}

TEST_F(PaletteFilesTest, NewColourFileTakesEveryRowTheGridShows) {
    for (PaletteSet& row : store.bank) row.fill(empty_cell);
    store.bank[3][7] = machine::PaletteEntry{1, 2, 3};
    EXPECT_EQ(load_all_sets(io, colour_file), not_opened);
    EXPECT_EQ(save_all_sets(io, colour_file), SaveResult::saved);
    // Without a file there is no count to keep, so rows 1 to 16 all go out, although row 3 alone
    // holds a colour: 16 * 32 = 512 bytes.
    EXPECT_EQ(saved(dir).size(), 16 * 32u);
    palette_files.kissgs_mode = true;
    EXPECT_EQ(save_all_sets(io, colour_file), SaveResult::saved);
    EXPECT_EQ(saved(dir).size(), 32 + 16 * 48u);
}

TEST_F(PaletteFilesTest, ColourFileChangedFollowsTheLastLoadAndSave) {
    dir.write("kolvatemp.kcf", old_records(10));
    ASSERT_EQ(load_all_sets(io, colour_file), loaded(10));
    EXPECT_FALSE(colour_file_changed(palette_files, store.bank));
    store.bank[0][0] = machine::PaletteEntry{9, 9, 9};
    EXPECT_FALSE(colour_file_changed(palette_files, store.bank)) << "the live palette is no file's";
    // Hides the function of the same name for the rest of this test.
    const BankCell loaded = store.bank[16][15];
    store.bank[16][15] = machine::PaletteEntry{9, 8, 7};
    // Row 16 lies below the ten palettes of the file and still counts as a change.
    EXPECT_TRUE(colour_file_changed(palette_files, store.bank));
    ASSERT_EQ(save_all_sets(io, colour_file), SaveResult::saved);
    EXPECT_FALSE(colour_file_changed(palette_files, store.bank));
    store.bank[16][15] = loaded;
    EXPECT_TRUE(colour_file_changed(palette_files, store.bank)) << "back as loaded, not as saved";
    // A save that fails leaves the bank changed. Here another program changed the file: it is
    // not written over, and the bank's colours are saved beside it instead.
    dir.write("kolvatemp.kcf", Bytes("not palettes"));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(save_all_sets(io, colour_file), SaveResult::not_overwritten);
    ::testing::internal::GetCapturedStderr();
    // The failed save must not become the new point of comparison, or the editor would take
    // unsaved colours for saved ones.
    EXPECT_TRUE(colour_file_changed(palette_files, store.bank));
    EXPECT_EQ(saved(dir), "not palettes");
}

TEST_F(PaletteFilesTest, KissgsColourFileIsSavedInItsLayoutUntilTheToggleChanges) {
    dir.write("kolvatemp.kcf", gs24(16));
    ASSERT_EQ(load_all_sets(io, colour_file), loaded(16));
    ASSERT_EQ(save_all_sets(io, colour_file), SaveResult::saved);
    // 32 + 16 * 48 = 800; the old layout below takes 16 * 32 = 512.
    EXPECT_EQ(saved(dir).size(), 800u);
    palette_files.kissgs_mode = false;
    ASSERT_EQ(save_all_sets(io, colour_file), SaveResult::saved);
    EXPECT_EQ(saved(dir).size(), 512u);
    // What was saved loads back the same.
    PaletteBank before = store.bank;
    // Wipes the bank, so the rows compared below can come from the file alone.
    for (PaletteSet& row : store.bank) row.fill(marker);
    ASSERT_EQ(load_all_sets(io, colour_file), loaded(16));
    // Row 0 is left out because it is not part of the colour file.
    for (int r = 1; r <= 16; ++r) EXPECT_EQ(store.bank[r], before[r]) << r;
}

TEST_F(PaletteFilesTest, SaveThatCannotOpenReportsAnOpenError) {
    dir.write("locked.kcf", old_records(16));
    std::filesystem::permissions(dir.path("locked.kcf"), std::filesystem::perms::owner_read);
    // Permission bits do not hold root back, so the locked file would open and that case is
    // skipped.
    bool root = ::geteuid() == 0;
    struct Case {
        const char* name;
        bool applies;
        const char* reason;  // the line below the message
    };
    const Case cases[] = {{"no_such_dir/x.kcf", true, "No such file or directory"},
                          {"locked.kcf", !root, "Permission denied"},
                          {".", true, "Is a directory"}};
    for (const Case& c : cases) {
        if (!c.applies) continue;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(save_palette_file(io, 1, c.name), SaveResult::refused) << c.name;
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  std::string("``") + c.name + "'' open error!\a\n" + c.reason + "\n");
    }
    // The refused save has to leave the file's contents as they were.
    EXPECT_EQ(saved(dir, "locked.kcf"), old_records(16));
}

// A picture or a text named as the colour file is kept whole: the save is refused with a
// message. An empty file holds nothing to lose and is replaced.
TEST_F(PaletteFilesTest, SaveNeverReplacesAFileThatHoldsNoPalettes) {
    const std::pair<const char*, Bytes> kept[] = {
        {"doll.mag", mag(Bytes(48, '\x77'))},
        {"doll.png", Bytes("\x89PNG\r\n\x1a\n", 8) + Bytes(600, '\0')},
        {"notes.txt", "not a palette\n"},
    };
    // Colour files that start as KCF files do but give no palettes: a cel, a header cut short,
    // a header without records.
    const std::pair<const char*, Bytes> cels[] = {
        {"doll.cel", header(0x20, 24, 16, 1) + records24(1)},
        {"short.kcf", header(0x10, 24, 16, 16).substr(0, 20)},
        {"bare.kcf", header(0x10, 24, 16, 16)},
        {"odd.kcf", header(0x10, 8, 16, 4) + Bytes(64, '\x11')},
    };
    // These begin with the KCF signature, so the save has to look further than the prefix before
    // it replaces anything.
    for (const auto& [name, bytes] : cels) {
        dir.write(name, bytes);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(save_palette_file(io, 1, name), SaveResult::refused) << name;
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  std::string("``") + name + "'' is not a KCF file: not overwritten!\a\n");
        // The message alone would not prove it: the file could have been cut to nothing before the
        // refusal.
        EXPECT_EQ(saved(dir, name), bytes) << name;
    }
    for (const auto& [name, bytes] : kept) {
        dir.write(name, bytes);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(save_palette_file(io, 1, name), SaveResult::refused) << name;
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  std::string("``") + name + "'' is not a KCF file: not overwritten!\a\n");
        EXPECT_EQ(saved(dir, name), bytes) << name;
    }
    dir.write("empty.kcf", "");
    EXPECT_EQ(save_palette_file(io, 1, "empty.kcf"), SaveResult::saved);
    // 16 palettes of 32 bytes.
    EXPECT_EQ(saved(dir, "empty.kcf").size(), 512u);
}

TEST_F(PaletteFilesTest, SaveKeepsPermissionBitsAndSymbolicLinks) {
    dir.write("real/colours.kcf", old_records(16));
    ::chmod(dir.path("real/colours.kcf").c_str(), 0640);
    // The target is relative to the directory the link is in.
    std::filesystem::create_symlink("real/colours.kcf", dir.path("kolvatemp.kcf"));
    palette_files.kissgs_mode = true;
    ASSERT_EQ(save_all_sets(io, colour_file), SaveResult::saved);
    // Renaming a new file onto the link would replace the link itself. It has to stay, and the
    // file it points to has to get the new contents.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path("kolvatemp.kcf")));
    EXPECT_EQ(saved(dir, "real/colours.kcf").size(), 800u);
    struct stat st {};
    ASSERT_EQ(::stat(dir.path("real/colours.kcf").c_str(), &st), 0);
    // The mask drops the file type, which st_mode holds as well. 0640 differs from the 0644 of a
    // new file, so bits that were not carried over would show.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path("real")),
                            std::filesystem::directory_iterator()),
              1)
        << "no file left beside it";
}

TEST_F(PaletteFilesTest, SaveReplacesTheFileTheNameFindsInAnyCase) {
    dir.write("KOLVATEMP.KCF", old_records(16));
    ASSERT_EQ(load_all_sets(io, colour_file), loaded(16));
    palette_files.kissgs_mode = true;
    ASSERT_EQ(save_all_sets(io, colour_file), SaveResult::saved);
    EXPECT_EQ(saved(dir, "KOLVATEMP.KCF").size(), 800u);
    // A second file in lower case would leave two colour files that differ in case alone.
    EXPECT_FALSE(std::filesystem::exists(dir.path("kolvatemp.kcf")));
}

TEST_F(PaletteFilesTest, NewColourFileIsCreatedWithTheUsualBits) {
    // The mask belongs to the whole process. It is fixed here so that the result does not depend
    // on who runs the tests, and put back right after the save.
    mode_t mask = ::umask(022);
    EXPECT_EQ(save_all_sets(io, colour_file), SaveResult::saved);
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat(dir.path("kolvatemp.kcf").c_str(), &st), 0);
    // 0666 without the bits of 022 is 0644.
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(st.st_size, 512);
}

// A name near the host's limit of 255 bytes: the new file beside it still fits, so the save
// goes through the rename like any other.
TEST_F(PaletteFilesTest, SaveOfALongNameGoesThroughTheNewFileBesideIt) {
    const std::string name = std::string(247, 'p') + ".kcf";  // 251 of at most 255 bytes
    palette_files.kcf_kissgs = true;
    // The same bank saved under a short name gives the bytes to compare with.
    ASSERT_EQ(save_palette_file(io, 1, "kolvatemp.kcf"), SaveResult::saved);
    for (bool existed : {true, false}) {
        SCOPED_TRACE(existed ? "replacing a file" : "a new file");
        // Does nothing when the file is missing, as in the first round.
        std::filesystem::remove(dir.path(name));
        if (existed) dir.write(name, old_records(10));
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(save_palette_file(io, 1, name.c_str()), SaveResult::saved);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        // Both rounds expect the same bytes, so the ten palettes of the replaced file must not
        // limit what is saved.
        EXPECT_EQ(saved(dir, name.c_str()), saved(dir));
    }
}

// A file-size limit makes the write fall short after the first bytes.
TEST_F(PaletteFilesTest, SaveThatFailsPartWayLeavesThePreviousFileWhole) {
    dir.write("kolvatemp.kcf", old_records(10));
    ASSERT_EQ(load_all_sets(io, colour_file), loaded(10));
    store.bank[1][0] = machine::PaletteEntry{9, 9, 9};
    palette_files.kissgs_mode = true;

    struct rlimit previous {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    // A copy with a lower soft limit; the hard limit stays, so the old value can be set again
    // without privileges.
    struct rlimit small = previous;
    // The new contents take 32 + 10 * 48 = 512 bytes, so the write stops short after 100.
    small.rlim_cur = 100;
    // Going over the limit sends SIGXFSZ, which would end the process. With the signal ignored,
    // the write fails with an error instead.
    auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    ::testing::internal::CaptureStderr();
    // Nothing is checked until the limit and the handler are back; an assertion that left the test
    // here would pass both on to the tests that follow. The captured messages go to a file under
    // the same limit, and are short enough for it.
    const SaveResult result = save_all_sets(io, colour_file);
    std::string messages = ::testing::internal::GetCapturedStderr();
    ::setrlimit(RLIMIT_FSIZE, &previous);
    ::signal(SIGXFSZ, old_handler);

    EXPECT_EQ(result, SaveResult::write_failed);
    EXPECT_EQ(messages, "``kolvatemp.kcf'' write error!\a\nFile too large\n");
    // The ten palettes as they were before the save, without the changed entry and in the old
    // layout.
    EXPECT_EQ(saved(dir), old_records(10));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1)
        << "the new file is removed";
}

}  // namespace
}  // namespace kolva
