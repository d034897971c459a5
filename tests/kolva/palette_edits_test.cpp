/*
 * Runs the commands that edit the palette bank, from stepping colour levels to rotating, grading,
 * copying and exchanging blocks, on a PaletteStore built anew for each test. The fixture colours
 * cells so that a value tells where it came from, and the tests read the bank back to see where it
 * ended up. Tables cover levels, gradations and overlapping exchanges; single tests cover redraw
 * flags, empty cells and blocks that do not fit. Bank cells are written directly during set-up, so
 * the redraw flags a test looks at come from the command it runs.
 */
#include "kolva/bank/palette_edits.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kolva/bank/kcf_palettes.h"

namespace kolva {
namespace {

using Entry = machine::PaletteEntry;

class PaletteEditsTest : public ::testing::Test {
  protected:
    // Red levels of entries `first`.. of a row.
    void set_reds(int16_t row, int16_t first, std::vector<uint8_t> reds) {
        // Green and blue become 0, so a row can be judged by its red levels alone.
        for (size_t i = 0; i < reds.size(); ++i)
            store.bank[row][first + i] = machine::PaletteEntry{0, reds[i], 0};
    }
    // The red levels of `count` cells; an empty cell shows as `empty_red`, beyond any level.
    static constexpr uint8_t empty_red = 128;
    std::vector<uint8_t> reds(int16_t row, int16_t first, int16_t count) const {
        std::vector<uint8_t> r;
        for (int16_t i = 0; i < count; ++i) {
            const BankCell& cell = store.bank[row][first + i];
            // An empty cell has no entry to read a level from, so it has to be tested before the
            // arrow.
            r.push_back(cell ? cell->red : empty_red);
        }
        return r;
    }
    // A bank whose every entry tells its place: red = row, blue = column.
    void number_cells() {
        // Each cell gets a different colour, so a command that moves a cell to a wrong place
        // cannot go unnoticed.
        for (int16_t row = 0; row < bank_rows; ++row)
            for (int16_t column = 0; column < palette_entries; ++column)
                store.bank[row][column] = machine::PaletteEntry{0, uint8_t(row), uint8_t(column)};
    }
    // The colour number_cells gives to this place. The two have to agree on which channel holds
    // the row and which the column.
    machine::PaletteEntry numbered(int row, int column) const {
        return {0, uint8_t(row), uint8_t(column)};
    }

    // Has to stay above store, which is built from it: members are initialised in the order of
    // their declaration.
    machine::Machine machine;
    PaletteStore store{machine};
};

// The three numbers between the cells are steps to add, not levels. They run red, green, blue,
// while the entries themselves run green, red, blue.
struct AdjustCase {
    const char* name;
    BankCell before;
    int16_t red, green, blue;
    BankCell after;
};

// The cell a 12-bit entry of these bytes loads as.
BankCell loaded(uint8_t red_blue, uint8_t green) {
    // The first byte packs red into the high four bits and blue into the low four. A second byte
    // of 0x90 has bit 7 set, so that cell loads as empty and a step on green leaves it empty.
    const uint8_t entry[] = {red_blue, green};
    return decode_cell(entry, 12);
}

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second Test base
// beside the one PaletteEditsTest already has.
class AdjustCellTest : public PaletteEditsTest, public ::testing::WithParamInterface<AdjustCase> {};

TEST_P(AdjustCellTest, StepsAndLimitsEveryChannel) {
    const AdjustCase& c = GetParam();
    store.bank[3][7] = c.before;
    adjust_cell(store, 3, 7, c.red, c.green, c.blue);
    // Limiting reaches channels whose step is 0 too: green 20 with a step on red alone comes out
    // as 15.
    EXPECT_EQ(store.bank[3][7], c.after);
}

// machine::PaletteEntry is green, red, blue.
INSTANTIATE_TEST_SUITE_P(
    Levels, AdjustCellTest,
    ::testing::Values(
        AdjustCase{"RedUp", Entry{4, 5, 6}, 1, 0, 0, Entry{4, 6, 6}},
        AdjustCase{"StaysAtTop", Entry{15, 15, 15}, 1, 0, 0, Entry{15, 15, 15}},
        AdjustCase{"StaysAtBottom", Entry{0, 0, 0}, -1, 0, 0, Entry{0, 0, 0}},
        AdjustCase{"BlueDown", Entry{2, 2, 9}, 0, 0, -1, Entry{2, 2, 8}},
        AdjustCase{"FileLevelsAboveFifteenAreLimited", Entry{20, 3, 3}, 1, 0, 0, Entry{15, 4, 3}},
        AdjustCase{"EmptyEntryIsLeftAlone", empty_cell, 1, 1, 1, empty_cell},
        AdjustCase{"OnlyBitSevenOfGreenMarksEmpty", loaded(0x11, 0x90), 0, 1, 0, empty_cell}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(PaletteEditsTest, AdjustCellFlagsTheColumnInEveryRowInUse) {
    // Rows 0 to 3 are in use. The cell changed is in row 2, but column 9 is flagged in all four
    // and not in row 4.
    store.row_count = 4;
    adjust_cell(store, 2, 9, 1, 0, 0);
    for (int16_t row = 0; row < 4; ++row) EXPECT_EQ(store.cell_redraw[row][9], 1);
    EXPECT_EQ(store.cell_redraw[4][9], 0);
}

TEST_F(PaletteEditsTest, AdjustSelectedSkipsRowsOutsideThoseInUse) {
    store.row_count = 3;
    CellFlags selected{};
    selected[1][4] = 1;
    selected[5][4] = 1;  // left over from a longer grid
    store.bank[1][4] = {1, 1, 1};
    store.bank[5][4] = {1, 1, 1};
    // The steps run red, green, blue, so this raises green, the first number of an entry: row 1
    // goes from 1 to 2. Row 5 is selected but lies past the 3 rows in use.
    adjust_selected(store, selected, 0, 1, 0);
    EXPECT_EQ(store.bank[1][4], (machine::PaletteEntry{2, 1, 1}));
    EXPECT_EQ(store.bank[5][4], (machine::PaletteEntry{1, 1, 1}));
}

TEST_F(PaletteEditsTest, RotationsMoveEntriesAlongEachRowOfTheBlock) {
    for (int16_t row : {4, 5}) set_reds(row, 2, {1, 2, 3, 4});
    // Row 4, column 2, then 2 rows by 4 columns. The last entry of each row wraps round to its
    // front: 1 2 3 4 becomes 4 1 2 3.
    rotate_right(store, 4, 2, 2, 4);
    EXPECT_EQ(reds(4, 2, 4), (std::vector<uint8_t>{4, 1, 2, 3}));
    EXPECT_EQ(reds(5, 2, 4), (std::vector<uint8_t>{4, 1, 2, 3}));
    set_reds(4, 2, {1, 2, 3, 4});
    rotate_left(store, 4, 2, 1, 4);
    EXPECT_EQ(reds(4, 2, 4), (std::vector<uint8_t>{2, 3, 4, 1}));
    // Columns 1 and 6 border the block of columns 2 to 5 and still hold the black of a new store.
    EXPECT_EQ(store.bank[4][1], (machine::PaletteEntry{0, 0, 0}));  // outside the block
    EXPECT_EQ(store.bank[4][6], (machine::PaletteEntry{0, 0, 0}));
}

TEST_F(PaletteEditsTest, RotatingOneColumnKeepsItButFlagsIt) {
    set_reds(6, 3, {9});
    // Clears the flags, so the 1 found below can come from rotate_right alone.
    store.cell_redraw = {};
    rotate_right(store, 6, 3, 1, 1);
    EXPECT_EQ(reds(6, 3, 1), (std::vector<uint8_t>{9}));
    EXPECT_EQ(store.cell_redraw[6][3], 1);
}

struct GradationCase {
    const char* name;
    std::vector<uint8_t> before;
    std::vector<uint8_t> after;
};

class GradationTest : public PaletteEditsTest,
                      public ::testing::WithParamInterface<GradationCase> {};

TEST_P(GradationTest, GradesFromTheFirstToTheLastEntry) {
    const GradationCase& c = GetParam();
    set_reds(2, 1, c.before);
    // One row, as wide as the list of levels, so the last level in before is the far end of the
    // gradation.
    gradation(store, 2, 1, 1, int16_t(c.before.size()));
    EXPECT_EQ(reds(2, 1, int16_t(c.after.size())), c.after);
}

// An entry between the ends is the first level plus its share of the difference, and the division
// drops the fraction. Falling from 10 to 0 over four columns, the second entry is 10 - 10 / 3 = 10
// - 3 = 7 and the third 10 - 20 / 3 = 10 - 6 = 4.
INSTANTIATE_TEST_SUITE_P(
    Rows, GradationTest,
    ::testing::Values(
        GradationCase{"TwoToFourteenOverSeven", {2, 0, 0, 0, 0, 0, 14}, {2, 4, 6, 8, 10, 12, 14}},
        GradationCase{"Rising", {0, 9, 9, 10}, {0, 3, 6, 10}},
        GradationCase{"FallingTruncatesTowardZero", {10, 0, 0, 0}, {10, 7, 4, 0}},
        GradationCase{"TwoColumnsStay", {3, 8}, {3, 8}},
        GradationCase{"OneColumnDoesNothing", {7}, {7}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Rows with an empty end stay as they are; empty entries inside stay empty; levels that came
// from a file above 15 are limited like those of a level command.
TEST_F(PaletteEditsTest, GradationKeepsEmptyEntriesAndLevelsInRange) {
    set_reds(1, 0, {2, 9, 9, 9, 14});
    store.bank[1][0] = empty_cell;
    set_reds(2, 0, {2, 9, 9, 9, 14});
    store.bank[2][4] = empty_cell;
    // From 0 to 8 over five columns the step is 2. The middle entry would get 4 but is empty, so
    // it is passed over while its neighbours still get 2 and 6.
    set_reds(3, 0, {0, 9, 9, 9, 8});
    store.bank[3][2] = empty_cell;
    // Green 20 is an end of the gradation, so it has to be limited itself as well as the levels
    // worked out from it.
    store.bank[4][0] = {20, 0, 0};
    store.bank[4][3] = {0, 30, 15};
    const PaletteBank before = store.bank;
    // Rows 1 to 4, columns 0 to 4; each row is graded or left alone by its own two ends.
    gradation(store, 1, 0, 4, 5);
    EXPECT_EQ(store.bank[1], before[1]);
    EXPECT_EQ(store.bank[2], before[2]);
    EXPECT_EQ(reds(3, 0, 5), (std::vector<uint8_t>{0, 2, 128, 6, 8}));
    EXPECT_EQ(store.bank[3][2], empty_cell);
    for (const BankCell& c : store.bank[4]) {
        // Stops here if a cell is empty, since the lines below read its channels.
        ASSERT_FALSE(is_empty(c));
        EXPECT_LE(c->green, 15);
        EXPECT_LE(c->red, 15);
        EXPECT_LE(c->blue, 15);
    }
    EXPECT_EQ(store.bank[4][0], (machine::PaletteEntry{15, 0, 0}));
}

TEST_F(PaletteEditsTest, CopyLeavesTheSourceInPlace) {
    number_cells();
    // The destination comes first, row 8 and column 10, then the source, row 1 and column 2, then
    // 2 rows by 3 columns.
    copy_block(store, 8, 10, 1, 2, 2, 3);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(store.bank[8 + r][10 + c], numbered(1 + r, 2 + c));
            EXPECT_EQ(store.bank[1 + r][2 + c], numbered(1 + r, 2 + c));
        }
}

TEST_F(PaletteEditsTest, ExchangeSwapsTwoPlaces) {
    number_cells();
    exchange_block(store, 8, 10, 1, 2, 2, 3);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(store.bank[8 + r][10 + c], numbered(1 + r, 2 + c));
            EXPECT_EQ(store.bank[1 + r][2 + c], numbered(8 + r, 10 + c));
        }
}

TEST_F(PaletteEditsTest, CopyOneRowDownReadsTheWholeSourceFirst) {
    number_cells();
    // Source rows 3 and 4 overlap destination rows 4 and 5. Writing row 4 before reading it would
    // put row 3's colours into row 5 as well.
    copy_block(store, 4, 0, 3, 0, 2, 16);
    for (int c = 0; c < 16; ++c) {
        EXPECT_EQ(store.bank[3][c], numbered(3, c));
        EXPECT_EQ(store.bank[4][c], numbered(3, c));
        EXPECT_EQ(store.bank[5][c], numbered(4, c));
    }
}

// Overlapping exchanges: the block lands at its new place and the cells it uncovered take the
// colours it covered, both in reading order. Cells are written "row.column" of their old place.
struct OverlapCase {
    const char* name;
    int16_t dest_row, dest_column, src_row, src_column, rows, columns;
    std::vector<std::string> changed;  // "row.column=old row.old column" for each changed cell
};

// GoogleTest finds this by argument-dependent lookup and shows the case by its name instead of
// dumping its bytes.
void PrintTo(const OverlapCase& c, std::ostream* os) {
    *os << c.name;
}

class OverlappingExchangeTest : public PaletteEditsTest,
                                public ::testing::WithParamInterface<OverlapCase> {};

TEST_P(OverlappingExchangeTest, KeepsEveryColourOfBothBlocks) {
    const OverlapCase& c = GetParam();
    number_cells();
    // Starts as the whole numbered bank, so a cell the case does not list has to stay as it was.
    PaletteBank want = store.bank;
    for (const std::string& change : c.changed) {
        int r = 0, k = 0, old_r = 0, old_k = 0;
        // "1.0=1.4" says that row 1, column 0 ends with the colour from row 1, column 4. A
        // mistyped entry gives fewer than four numbers and fails here.
        ASSERT_EQ(std::sscanf(change.c_str(), "%d.%d=%d.%d", &r, &k, &old_r, &old_k), 4);
        want[r][k] = numbered(old_r, old_k);
    }
    exchange_block(store, c.dest_row, c.dest_column, c.src_row, c.src_column, c.rows, c.columns);
    EXPECT_EQ(store.bank, want);
}

// In DownRight the block of rows 2 and 3, columns 0 and 1, moves one down and one right. It covers
// 3.2, 4.1 and 4.2 and uncovers 2.0, 2.1 and 3.0, which take those three colours in that order.
INSTANTIATE_TEST_SUITE_P(
    Cases, OverlappingExchangeTest,
    ::testing::Values(
        OverlapCase{"TwoCellsRight",
                    1,
                    2,
                    1,
                    0,
                    1,
                    4,
                    {"1.0=1.4", "1.1=1.5", "1.2=1.0", "1.3=1.1", "1.4=1.2", "1.5=1.3"}},
        OverlapCase{"OneCellLeft", 1, 0, 1, 1, 1, 3, {"1.0=1.1", "1.1=1.2", "1.2=1.3", "1.3=1.0"}},
        OverlapCase{"ThreeWideTwoRight",
                    2,
                    2,
                    2,
                    0,
                    1,
                    3,
                    {"2.0=2.3", "2.1=2.4", "2.2=2.0", "2.3=2.1", "2.4=2.2"}},
        OverlapCase{"OneRowDown", 4, 0, 3, 0, 2, 1, {"3.0=5.0", "4.0=3.0", "5.0=4.0"}},
        OverlapCase{"OneRowUp", 3, 5, 4, 5, 2, 1, {"3.5=4.5", "4.5=5.5", "5.5=3.5"}},
        OverlapCase{"DownRight",
                    3,
                    1,
                    2,
                    0,
                    2,
                    2,
                    {"2.0=3.2", "2.1=4.1", "3.0=4.2", "3.1=2.0", "3.2=2.1", "4.1=3.0", "4.2=3.1"}},
        OverlapCase{"UpLeft",
                    2,
                    0,
                    3,
                    1,
                    2,
                    2,
                    {"2.0=3.1", "2.1=3.2", "3.0=4.1", "3.1=4.2", "3.2=2.0", "4.1=2.1", "4.2=3.0"}},
        OverlapCase{"OntoItself", 6, 6, 6, 6, 3, 3, {}}),
    [](const ::testing::TestParamInfo<OverlapCase>& p) { return p.param.name; });

TEST_F(PaletteEditsTest, BlocksReachingPastTheBankAreRefused) {
    number_cells();
    const PaletteBank before = store.bank;
    // The four calls ask for rows 16 and 17, columns 14 to 17, row -1, and 18 rows. Each is
    // dropped whole; the part that would fit is not done either.
    copy_block(store, 16, 0, 15, 0, 2, 16);
    exchange_block(store, 0, 14, 0, 0, 1, 4);
    rotate_right(store, -1, 0, 1, 4);
    gradation(store, 0, 0, 18, 4);
    EXPECT_EQ(store.bank, before);
}

}  // namespace
}  // namespace kolva
