// The editor's codec: palettes of both layouts into bank rows and back.
#include "kolva/bank/kcf_palettes.h"

#include <gtest/gtest.h>

#include <string>

#include "kcf_write.h"
#include "tests/kcf/byte_file.h"

namespace {

using kcf::Layout;
using kolva::PaletteSet;
using kolva::WorkBuffer;
using machine::PaletteEntry;
using test_support::kcf_write_palettes;
using namespace kcf_test;

// Entry k of palette p: red level p, green 15 - k, blue k (k < 16); the 8-bit forms carry noise
// in the low nibble, which the reader must drop.
Bytes record12(int p, int colors) {
    // Two bytes an entry: red in the high and blue in the low half of the first, green in the
    // second. Palette 3, entry 5 gives 0x35, 0x0a. The masks make levels repeat after 16, so
    // palette 16 has red 0 again and long palettes stay in range.
    Bytes r;
    for (int k = 0; k < colors; ++k) {
        r.push_back(uint8_t(((p & 15) << 4) | (k & 15)));
        r.push_back(uint8_t(15 - (k & 15)));
    }
    return r;
}
// Three bytes an entry, red, green and blue, each with its level in the high half. Palette 3,
// entry 5 gives 0x3f, 0xa7, 0x50, which must read back as the same colour as the 12-bit form.
Bytes record24(int p, int colors) {
    Bytes r;
    for (int k = 0; k < colors; ++k) {
        r.push_back(uint8_t(((p & 15) << 4) | 0x0f));
        r.push_back(uint8_t(((15 - (k & 15)) << 4) | 0x07));
        r.push_back(uint8_t((k & 15) << 4));
    }
    return r;
}
// The colour that both record builders encode. k must be below 16, since green is 15 - k and is
// not masked here; p may be larger and wraps as it does in the records.
PaletteEntry expected(int p, int k) {
    return PaletteEntry{.green = uint8_t(15 - k), .red = uint8_t(p & 15), .blue = uint8_t(k)};
}

// `palettes` is only what the header claims, while `records` is how many palettes really follow,
// so a case can make the two disagree. The old layout has no header and ignores `palettes`.
Bytes file_of(Layout layout, int bits, int colors, int palettes, int records) {
    Bytes all = layout == Layout::kissgs
                    ? header(0x10, uint8_t(bits), uint16_t(colors), uint16_t(palettes))
                    : Bytes{};
    for (int p = 0; p < records; ++p) {
        // Every depth other than 12 gets 24-bit records, including the 8-bit case, which the
        // reader must refuse from the header alone.
        Bytes r = bits == 12 ? record12(p, colors) : record24(p, colors);
        all.insert(all.end(), r.begin(), r.end());
    }
    return all;
}

// Marks cells the reader must leave alone. Colours from the files have green and blue adding up to
// 15, here they add up to 4, so the two cannot be confused.
constexpr kolva::BankCell untouched = PaletteEntry{1, 2, 3};

// Sixteen rows of black, every cell a colour.
std::array<PaletteSet, 16> black_rows() {
    std::array<PaletteSet, 16> rows;
    for (PaletteSet& row : rows) row.fill(PaletteEntry{});
    return rows;
}

// One row more than the 16 palettes asked for by default, so a store past the last wanted row
// shows up in row 16.
std::array<PaletteSet, 17> fresh_rows() {
    std::array<PaletteSet, 17> rows;
    for (PaletteSet& row : rows) row.fill(untouched);
    return rows;
}

// One file with the range asked for and the outcome. The cases name their fields, and C++ wants
// those names in the order declared here, so moving a field breaks them.
struct ReadCase {
    std::string name;
    Bytes file;
    Layout layout;
    // The range of file palettes wanted, by default the first 16. Palette `first` belongs in row
    // 0, but a negative start does not shift the rows: -2 with count 3 covers -2, -1 and 0, and
    // palette 0 lands in row 0.
    int16_t first = 0, count = 16;
    // The number of whole palettes found in the file, not of rows filled. Asking for the fourth
    // palette alone still gives 16, and a file of 20 gives 20 although only 16 are stored.
    int result;
    int stored_from = 0;  // file palette that lands in row 0
    int stored;           // rows filled, each with 16 entries (or `colors`)
    // Entries in each palette of the file. Only the first 16 fit a row; with fewer, the rest of
    // the row stays as it was.
    int colors = 16;
};

class ReadPalettes : public testing::TestWithParam<ReadCase> {};

// Compares all 17 rows of 16 cells, so a wrong store outside the expected area fails as surely as
// a wrong colour inside it.
TEST_P(ReadPalettes, StoresTheChosenPalettesAndCountsWholeRecords) {
    const ReadCase& c = GetParam();
    auto rows = fresh_rows();
    WorkBuffer work;
    File f = file_with(c.file);
    EXPECT_EQ(kolva::kcf_read_palettes(rows, f.get(), work, c.layout, c.first, c.count), c.result);
    int given = std::min(c.colors, 16);
    for (int row = 0; row < 17; ++row) {
        for (int k = 0; k < 16; ++k) {
            // Row r wants file palette stored_from + r. With first 4 and 16 palettes in the file,
            // row 0 wants palette 4, row 11 palette 15, and rows 12 to 16 stay untouched.
            kolva::BankCell want =
                row < c.stored && k < given ? expected(c.stored_from + row, k) : untouched;
            ASSERT_EQ(rows[row][k], want) << "row " << row << " entry " << k;
        }
    }
}

// The cases run from plain files of both layouts to palettes longer or shorter than a row, then to
// chosen ranges and files that must give nothing. With header_counts_fewer five palettes follow a
// header that claims two, and reading stops at two. With four_colors_a_row_each every palette
// starts a row of its own instead of filling up the one before.
INSTANTIATE_TEST_SUITE_P(Files, ReadPalettes,
                         testing::Values(
                             ReadCase{.name = "old320",
                                      .file = file_of(Layout::old_format, 12, 16, 0, 10),
                                      .layout = Layout::old_format,
                                      .result = 10,
                                      .stored = 10},
                             ReadCase{.name = "old512",
                                      .file = file_of(Layout::old_format, 12, 16, 0, 16),
                                      .layout = Layout::old_format,
                                      .result = 16,
                                      .stored = 16},
                             ReadCase{.name = "old_cut_short",
                                      .file =
                                          [] {
                                              Bytes b = file_of(Layout::old_format, 12, 16, 0, 4);
                                              // Four records of 32 bytes less one byte leave three
                                              // whole ones and 31 bytes. The fourth is neither
                                              // counted nor stored, although 15 of its entries are
                                              // complete.
                                              b.resize(b.size() - 1);
                                              return b;
                                          }(),
                                      .layout = Layout::old_format,
                                      .result = 3,
                                      .stored = 3},
                             ReadCase{.name = "gs24_twenty",
                                      .file = file_of(Layout::kissgs, 24, 16, 20, 20),
                                      .layout = Layout::kissgs,
                                      .result = 20,
                                      .stored = 16},
                             ReadCase{.name = "gs12_sixteen",
                                      .file = file_of(Layout::kissgs, 12, 16, 16, 16),
                                      .layout = Layout::kissgs,
                                      .result = 16,
                                      .stored = 16},
                             ReadCase{.name = "gs24_256_colors",
                                      .file = file_of(Layout::kissgs, 24, 256, 3, 3),
                                      .layout = Layout::kissgs,
                                      .result = 3,
                                      .stored = 3,
                                      .colors = 256},
                             ReadCase{.name = "gs12_256_colors",
                                      .file = file_of(Layout::kissgs, 12, 256, 3, 3),
                                      .layout = Layout::kissgs,
                                      .result = 3,
                                      .stored = 3,
                                      .colors = 256},
                             ReadCase{.name = "record_beyond_work_buffer",
                                      .file = file_of(Layout::kissgs, 24, 1000, 3, 3),
                                      .layout = Layout::kissgs,
                                      .result = 3,
                                      .stored = 3,
                                      .colors = 1000},
                             ReadCase{.name = "long_record_cut_short",
                                      .file =
                                          [] {
                                              Bytes b = file_of(Layout::kissgs, 24, 1000, 3, 3);
                                              // A palette takes 3000 bytes, so the last one keeps
                                              // 1000. That is far more than the 48 bytes a row
                                              // needs, yet a palette that is not whole must leave
                                              // its row untouched.
                                              b.resize(b.size() - 2000);
                                              return b;
                                          }(),
                                      .layout = Layout::kissgs,
                                      .result = 2,
                                      .stored = 2,
                                      .colors = 1000},
                             ReadCase{.name = "four_colors_a_row_each",
                                      .file = file_of(Layout::kissgs, 24, 4, 5, 5),
                                      .layout = Layout::kissgs,
                                      .result = 5,
                                      .stored = 5,
                                      .colors = 4},
                             ReadCase{.name = "fourth_palette_only",
                                      .file = file_of(Layout::old_format, 12, 16, 0, 16),
                                      .layout = Layout::old_format,
                                      .first = 3,
                                      .count = 1,
                                      .result = 16,
                                      .stored_from = 3,
                                      .stored = 1},
                             ReadCase{.name = "negative_first_from_the_destination",
                                      .file = file_of(Layout::old_format, 12, 16, 0, 16),
                                      .layout = Layout::old_format,
                                      .first = -2,
                                      .count = 3,
                                      .result = 16,
                                      .stored = 1},
                             ReadCase{.name = "fifth_on_into_rows",
                                      .file = file_of(Layout::kissgs, 24, 16, 16, 16),
                                      .layout = Layout::kissgs,
                                      .first = 4,
                                      .result = 16,
                                      .stored_from = 4,
                                      .stored = 12},
                             ReadCase{.name = "header_counts_fewer",
                                      .file = file_of(Layout::kissgs, 24, 16, 2, 5),
                                      .layout = Layout::kissgs,
                                      .result = 2,
                                      .stored = 2},
                             ReadCase{.name = "wrong_file_mark",
                                      .file =
                                          [] {
                                              Bytes b = file_of(Layout::kissgs, 24, 16, 16, 16);
                                              // Replaces the 0x10 that marks a palette file. The
                                              // data behind the header is complete, so the mark
                                              // alone must make the reader return 0.
                                              b[4] = 0x20;
                                              return b;
                                          }(),
                                      .layout = Layout::kissgs,
                                      .result = 0,
                                      .stored = 0},
                             ReadCase{.name = "header_cut_short",
                                      .file = cut(header(0x10, 24, 16, 16), 1),
                                      .layout = Layout::kissgs,
                                      .result = 0,
                                      .stored = 0},
                             ReadCase{.name = "eight_bits_are_no_colours",
                                      .file = file_of(Layout::kissgs, 8, 16, 4, 4),
                                      .layout = Layout::kissgs,
                                      .result = 0,
                                      .stored = 0},
                             ReadCase{.name = "no_colours_a_palette",
                                      .file = header(0x10, 24, 0, 4),
                                      .layout = Layout::kissgs,
                                      .result = 0,
                                      .stored = 0},
                             ReadCase{.name = "empty_file",
                                      .file = Bytes{},
                                      .layout = Layout::old_format,
                                      .result = 0,
                                      .stored = 0}),
                         [](const auto& test) { return test.param.name; });

TEST(ReadPalettes, DestinationShorterThanCountIsNotOverrun) {
    // Only two rows are given while 16 palettes are asked for. The size of the span limits the
    // storing, but the result still counts all 16 in the file.
    std::array<PaletteSet, 2> rows{};
    WorkBuffer work;
    File f = file_with(file_of(Layout::old_format, 12, 16, 0, 16));
    EXPECT_EQ(kolva::kcf_read_palettes(rows, f.get(), work, Layout::old_format, 0, 16), 16);
    EXPECT_EQ(rows[1][5], expected(1, 5));
}

// The bytes of one entry and the cell they must become. The colour is a BankCell and not a
// PaletteEntry, so a case can expect an empty cell.
struct EntryCase {
    std::string name;
    Layout layout;
    Bytes entry;
    kolva::BankCell color;
};

class ReadEntry : public testing::TestWithParam<EntryCase> {};

TEST_P(ReadEntry, DecodesTheFirstEntry) {
    const EntryCase& c = GetParam();
    // Fills the palette up to 16 entries, 2 + 30 = 32 bytes or 3 + 45 = 48. Without it the record
    // would not be whole and the reader would count 0.
    Bytes rest(c.layout == Layout::old_format ? 30 : 45, 0);
    // With a header, the depth comes from the length of the entry: three bytes give 24 bits. The
    // old layout needs only the entry and its filling.
    Bytes file = c.layout == Layout::old_format
                     ? concat({c.entry, rest})
                     : concat({header(0x10, uint8_t(c.entry.size() * 8), 16, 1), c.entry, rest});
    PaletteSet row{};
    WorkBuffer work;
    File f = file_with(file);
    ASSERT_EQ(kolva::kcf_read_palettes(std::span(&row, 1), f.get(), work, c.layout, 0, 1), 1);
    EXPECT_EQ(row[0], c.color);
}

// The 24-bit case shows that low halves are cut off and not rounded: 0x7f gives 7 and 0xff gives
// 15. In the 12-bit form a green byte of 0x80 lies outside the levels 0 to 15 and makes the cell
// empty, so red 8 in the first byte is not taken as a colour.
INSTANTIATE_TEST_SUITE_P(
    Entries, ReadEntry,
    testing::Values(EntryCase{.name = "twelve_bit",
                              .layout = Layout::old_format,
                              .entry = {0xf3, 0x0a},
                              .color = PaletteEntry{.green = 10, .red = 15, .blue = 3}},
                    EntryCase{.name = "twelve_bit_empty_mark",
                              .layout = Layout::old_format,
                              .entry = {0x80, 0x80},
                              .color = kolva::empty_cell},
                    EntryCase{.name = "twentyfour_bit",
                              .layout = Layout::kissgs,
                              .entry = {0x7f, 0x80, 0xff},
                              .color = PaletteEntry{.green = 8, .red = 7, .blue = 15}}),
    [](const auto& test) { return test.param.name; });

TEST(WritePalettes, KissgsHeaderAndTwentyFourBitLevels) {
    std::array<PaletteSet, 16> rows = black_rows();
    // Green 8 and red 15 must come out as 0x88 and 0xff: the level is repeated in both halves of
    // the byte, so 15 reaches the full 255.
    rows[0][0] = PaletteEntry{.green = 8, .red = 15, .blue = 0};
    rows[15][15] = kolva::empty_cell;
    File f(std::tmpfile());
    ASSERT_EQ(kcf_write_palettes(rows, f.get(), Layout::kissgs), 0);
    Bytes bytes = contents(f.get());
    // A header of 32 bytes and 16 rows of 16 entries at 3 bytes: 32 + 768 = 800.
    ASSERT_EQ(bytes.size(), 800u);
    Bytes head(bytes.begin(), bytes.begin() + 32);
    // After the four letters come the mark 0x10, the depth 0x18 (24), then 16 colours and 16
    // palettes as two-byte numbers with the low byte first. The other bytes must be zero.
    EXPECT_EQ(head,
              concat({{0x4b, 0x69, 0x53, 0x53, 0x10, 0x18, 0, 0, 0x10, 0, 0x10, 0}, Bytes(20, 0)}));
    EXPECT_EQ(Bytes(bytes.begin() + 32, bytes.begin() + 35), (Bytes{0xff, 0x88, 0x00}));
    EXPECT_EQ(Bytes(bytes.end() - 3, bytes.end()), (Bytes{0x80, 0x80, 0x80}));
}

TEST(WritePalettes, OldFormatKeepsTheGreenByteWhole) {
    std::array<PaletteSet, 16> rows = black_rows();
    rows[0][0] = PaletteEntry{.green = 10, .red = 15, .blue = 3};
    rows[0][1] = kolva::empty_cell;
    File f(std::tmpfile());
    ASSERT_EQ(kcf_write_palettes(rows, f.get(), Layout::old_format), 0);
    Bytes bytes = contents(f.get());
    // There is no header here: 16 rows of 16 entries at 2 bytes make 512.
    ASSERT_EQ(bytes.size(), 512u);
    // Green 10 is written as 0x0a and not repeated as at 24 bits, which leaves 0x80 free to mark
    // an empty entry. Red 15 and blue 3 share 0xf3.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{0xf3, 0x0a, 0x80, 0x80}));
}

TEST(WritePalettes, RoundTripKeepsColoursAndTheOldFormatKeepsEmptyEntries) {
    std::array<PaletteSet, 16> rows = black_rows();
    for (int r = 0; r < 16; ++r) {
        // Gives all 256 cells different colours, red from the row and blue from the column, so
        // exchanged rows or entries would show.
        for (int k = 0; k < 16; ++k) rows[r][k] = expected(r, k);
    }
    rows[7][9] = kolva::empty_cell;
    for (Layout layout : {Layout::old_format, Layout::kissgs}) {
        File f(std::tmpfile());
        ASSERT_EQ(kcf_write_palettes(rows, f.get(), layout), 0);
        // The same stream is written and then read. C requires a repositioning call between the
        // two, and the reader has to begin at the first byte.
        std::rewind(f.get());
        // Starts from the untouched colour, which is not among the written ones, so a cell the
        // reader skips cannot pass as correct.
        auto back = fresh_rows();
        WorkBuffer work;
        ASSERT_EQ(kolva::kcf_read_palettes(back, f.get(), work, layout, 0, 16), 16);
        for (int r = 0; r < 16; ++r) {
            for (int k = 0; k < 16; ++k) {
                kolva::BankCell want = rows[r][k];
                // At 12 bits the green byte keeps the empty mark; at 24 bits an empty entry's
                // 0x80 bytes read back as level 8: no longer empty.
                if (r == 7 && k == 9 && layout == Layout::kissgs) want = PaletteEntry{8, 8, 8};
                ASSERT_EQ(back[r][k], want) << int(layout) << " " << r << " " << k;
            }
        }
    }
}

TEST(WritePalettes, ShortWritesFail) {
    std::array<PaletteSet, 16> rows = black_rows();
    for (bool unbuffered : {false, true}) {
        // On Linux this device accepts the open and fails writes for lack of space, so the writer
        // meets an error without a full disk.
        std::FILE* full = std::fopen("/dev/full", "wb");
        ASSERT_NE(full, nullptr);
        // Must come before any other use of the stream. Without a buffer the write itself fails;
        // with one, the 800 bytes can wait in memory and the error appears only on flushing, so
        // the writer has to notice both.
        if (unbuffered) std::setvbuf(full, nullptr, _IONBF, 0);
        EXPECT_EQ(kcf_write_palettes(rows, full, Layout::kissgs), 1) << unbuffered;
        std::fclose(full);
    }
}

}  // namespace
