/*
 * Drives the editor's commands by number on an App over an emulated machine, and checks what they
 * leave in the bank, the selection, the buttons and the returned redraw request. The fixture gives
 * bank cells colours made from their row and column, so a colour found elsewhere tells which cell
 * it came from. Block tests first set a selection, then run the command. A move needs a fixed
 * order: start the move with the pointer on the block, change the pointer, let follow_pointer
 * place the box, then drop. The last FollowPointer test calls that step on a bare Selection, with
 * no App.
 */
#include "kolva/commands.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kolva/app.h"
#include "screens.h"

namespace kolva {
namespace {

using Cells = std::vector<std::pair<int, int>>;

// GoogleTest builds a new fixture for each test, so bank edits, pressed buttons and selections
// don't carry over from one test to the next. Within a test, loops do share them.
class CommandsTest : public ::testing::Test {
  protected:
    CommandsTest() {
        // Selections are cut off at row_count, so the whole bank is put in use before tests select
        // in its lower rows.
        app.palette.row_count = bank_rows;
        for (int16_t row = 0; row < bank_rows; ++row)
            for (int16_t column = 0; column < palette_entries; ++column)
                app.palette.bank[row][column] = numbered(row, column);
    }
    // PaletteEntry lists green, red, blue, so the row goes into red and the column into blue: cell
    // (2, 5) holds {0, 2, 5}.
    static machine::PaletteEntry numbered(int row, int column) {
        return {0, uint8_t(row), uint8_t(column)};
    }

    // Collects cells row by row, the same order rect() uses, so the two lists can be compared
    // directly.
    Cells selected() const {
        Cells cells;
        for (int r = 0; r < bank_rows; ++r)
            for (int c = 0; c < palette_entries; ++c)
                if (app.selection.cell_selected[r][c]) cells.emplace_back(r, c);
        return cells;
    }
    // Corners must come in ascending order here; reversed ones give an empty list, unlike
    // select_rect, which takes them either way round.
    static Cells rect(int r1, int c1, int r2, int c2) {
        Cells cells;
        for (int r = r1; r <= r2; ++r)
            for (int c = c1; c <= c2; ++c) cells.emplace_back(r, c);
        return cells;
    }
    // Stores the corners in the selection as well as passing them to select_rect, so the anchor
    // fields and the cell flags describe the same block. The corners keep the order given, which
    // lets a test hold a block whose anchor is not its top-left cell.
    void select(int16_t anchor_row, int16_t anchor_column, int16_t row, int16_t column) {
        Selection& s = app.selection;
        s.gsetno = anchor_row;
        s.gpalno = anchor_column;
        s.gsetno2 = row;
        s.gpalno2 = column;
        select_rect(s, app.palette, anchor_row, anchor_column, row, column);
        s.selecting = true;
    }
    // Puts the pointer over the middle of a grid cell.
    void point_at_cell(int row, int column) {
        // The grid starts 2 pixels right of and 57 below the window's corner, with cells 12 wide
        // and 14 high. Cell (1, 1) thus gives (p.x + 19, p.y + 76).
        const ScreenPos p = app.settings.main_pos;
        app.display.pointer.pointer_x = int16_t(p.x + 2 + 12 * column + 5);
        app.display.pointer.pointer_y = int16_t(p.y + 57 + 14 * row + 5);
    }
    // Spreads the colour number over four bit planes, one bit in each: colour 12 is binary 1100,
    // so planes 2 and 3 get the pixel's bit and planes 0 and 1 lose it. The byte is read first and
    // only the masked bit changed, because neighbouring pixels share it.
    void set_pixel(int16_t x, int16_t y, int color) {
        uint16_t offset = uint16_t(machine::plane_offset(x, y));
        for (int plane = 0; plane < 4; ++plane) {
            uint8_t byte = machine.vram_read(plane, offset);
            if (color & (1 << plane))
                byte |= machine::pixel_mask(x);
            else
                byte &= uint8_t(~machine::pixel_mask(x));
            machine.vram_write(plane, offset, byte);
        }
    }
    int16_t repeat_countdown() { return app.zet.repeat_countdown; }
    ButtonStates& buttons() { return app.view.buttons; }

    // Must stay above app: members are built in declaration order and destroyed in reverse, so the
    // machine exists for as long as the App that is given it.
    machine::Machine machine;
    App app{machine};
};

// --- Selection ---------------------------------------------------------------------------

TEST_F(CommandsTest, SelectRectTakesItsCornersInAnyOrder) {
    const std::pair<int, int> corners[][2] = {
        {{3, 10}, {1, 2}}, {{1, 2}, {3, 10}}, {{1, 10}, {3, 2}}, {{3, 2}, {1, 10}}};
    for (const auto& c : corners) {
        select_rect(app.selection, app.palette, int16_t(c[0].first), int16_t(c[0].second),
                    int16_t(c[1].first), int16_t(c[1].second));
        EXPECT_EQ(selected(), rect(1, 2, 3, 10));
    }
}

TEST_F(CommandsTest, SelectRectFlagsOnlyCellsThatChange) {
    select_rect(app.selection, app.palette, 1, 1, 2, 2);
    // Clears the flags left by the first selection. The second adds only column 3 to rows 1 and 2,
    // so just those two cells may be flagged again.
    app.palette.cell_redraw = {};
    select_rect(app.selection, app.palette, 1, 1, 2, 3);
    Cells flagged;
    for (int r = 0; r < bank_rows; ++r)
        for (int c = 0; c < palette_entries; ++c)
            if (app.palette.cell_redraw[r][c]) flagged.emplace_back(r, c);
    EXPECT_EQ(flagged, (Cells{{1, 3}, {2, 3}}));
}

TEST_F(CommandsTest, SelectionStaysInsideTheRowsInUse) {
    // Four rows in use are rows 0 to 3, so a block asked for down to row 9 ends at row 3.
    app.palette.row_count = 4;
    select_rect(app.selection, app.palette, 2, 0, 9, 1);
    EXPECT_EQ(selected(), rect(2, 0, 3, 1));
}

TEST_F(CommandsTest, FirstSelectedSearchesRowByRow) {
    // The 7s show that the outputs are left untouched when nothing is selected, so a caller has to
    // give them a value beforehand.
    int8_t row = 7, column = 7;
    first_selected(app.selection, app.palette, &row, &column);
    EXPECT_EQ(std::make_pair(row, column), std::make_pair(int8_t(7), int8_t(7)));
    // This cell has the lower column and is set first, yet (4, 9) is found, because the row
    // decides before the column.
    app.selection.cell_selected[5][2] = 1;
    app.selection.cell_selected[4][9] = 1;
    first_selected(app.selection, app.palette, &row, &column);
    EXPECT_EQ(std::make_pair(row, column), std::make_pair(int8_t(4), int8_t(9)));
}

TEST_F(CommandsTest, StartingASelectionAnchorsItAtTheCurrentCell) {
    app.editor.current_cell = {6, 3};
    EXPECT_EQ(run_command(app, command_start_selection), Redraw::not_needed);
    EXPECT_TRUE(app.selection.selecting);
    EXPECT_EQ(selected(), rect(6, 3, 6, 3));
    EXPECT_EQ(repeat_countdown(), 1);
    // The current cell is now above and to the right of the anchor (6, 3), so the anchor becomes
    // the lower-left corner of the block.
    app.editor.current_cell = {4, 5};
    EXPECT_EQ(run_command(app, command_extend_selection), Redraw::not_needed);
    EXPECT_EQ(selected(), rect(4, 3, 6, 5));
}

TEST_F(CommandsTest, ExtendingFromANegativeAnchorReportsAndSelectsNothing) {
    // Only the row is made negative; gpalno keeps its initial 0, as the message shows. One bad
    // coordinate is enough to refuse the whole selection.
    app.selection.gsetno = -1;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run_command(app, command_extend_selection), Redraw::not_needed)
        << "nothing was selected: there is nothing to draw";
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "drug gsetno = -1, gpalno = 0\a\n\a\n");
    EXPECT_TRUE(selected().empty());
}

TEST_F(CommandsTest, ClearSelectionEndsSelectingAndMoving) {
    select(1, 1, 2, 2);
    // Set by hand so that selecting and dragging are both on, and the one command has to end both.
    app.selection.dragging = true;
    EXPECT_EQ(run_command(app, command_clear_selection), Redraw::main_window);
    EXPECT_TRUE(selected().empty());
    EXPECT_FALSE(app.selection.selecting);
    EXPECT_FALSE(app.selection.dragging);
}

// --- Levels ------------------------------------------------------------------------------

struct LevelCase {
    int16_t command;
    int16_t button;
    machine::PaletteEntry after;  // of (7, 7, 7)
};

// CommandsTest already derives from ::testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class LevelCommandTest : public CommandsTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LevelCommandTest, StepsTheSelectedCellsAndPressesItsButton) {
    const LevelCase& c = GetParam();
    select(2, 5, 3, 5);
    app.palette.bank[2][5] = {7, 7, 7};
    // An empty cell inside the selection has to stay empty rather than become a colour, and (2,
    // 4), just outside, has to keep its own.
    app.palette.bank[3][5] = empty_cell;
    EXPECT_EQ(run_command(app, c.command), Redraw::main_window);
    EXPECT_EQ(app.palette.bank[2][5], c.after);
    EXPECT_EQ(app.palette.bank[3][5], empty_cell);
    EXPECT_EQ(app.palette.bank[2][4], numbered(2, 4));
    EXPECT_EQ(buttons().state[c.button], 1);
    EXPECT_EQ(buttons().countdown[c.button], 10);
}

// With green first in PaletteEntry, a step of red shows in the middle number and a step of green
// in the first.
INSTANTIATE_TEST_SUITE_P(Buttons, LevelCommandTest,
                         ::testing::Values(LevelCase{command_red_up, button_red, {7, 8, 7}},
                                           LevelCase{command_red_down, button_red, {7, 6, 7}},
                                           LevelCase{command_green_up, button_green, {8, 7, 7}},
                                           LevelCase{command_green_down, button_green, {6, 7, 7}},
                                           LevelCase{command_blue_up, button_blue, {7, 7, 8}},
                                           LevelCase{command_blue_down, button_blue, {7, 7, 6}}));

TEST_F(CommandsTest, LevelBarCommandsStepOneChannelOfTheCurrentRow) {
    app.editor.current_cell = {4, 0};
    // The bars take their row from the current cell but their column from bar_column: here (4, 5)
    // changes, not (4, 0). No selection is needed.
    app.editor.bar_column = 5;
    app.palette.bank[4][5] = {3, 3, 3};
    // Channels 0, 1 and 2 are red, green and blue. The steps build on one another, so each
    // expected colour includes the rises before it, and the green step down below starts from {4,
    // 4, 4}.
    const std::pair<int16_t, machine::PaletteEntry> steps[] = {
        {0, {3, 4, 3}}, {1, {4, 4, 3}}, {2, {4, 4, 4}}};
    for (const auto& [channel, after] : steps) {
        app.editor.bar_channel = channel;
        EXPECT_EQ(run_command(app, command_level_up), Redraw::not_needed);
        EXPECT_EQ(app.palette.bank[4][5], after);
    }
    app.editor.bar_channel = 1;
    run_command(app, command_level_down);
    EXPECT_EQ(app.palette.bank[4][5], (machine::PaletteEntry{3, 4, 4}));
    // Unlike the commands for red, green and blue, the bar commands press no button.
    EXPECT_EQ(buttons().state, ButtonStates{}.state);
}

TEST_F(CommandsTest, LevelBarsOfAnEmptyEntryDoNothing) {
    app.editor.current_cell = {4, 0};
    app.editor.bar_column = 5;
    app.palette.bank[4][5] = empty_cell;
    run_command(app, command_level_up);
    EXPECT_EQ(app.palette.bank[4][5], empty_cell);
}

// --- Blocks ------------------------------------------------------------------------------

TEST_F(CommandsTest, RotateAndGradationActOnTheOrderedBlock) {
    // The corners are given in reverse; the block is rows 1 to 3, columns 2 to 10. Rotating right
    // therefore brings column 10 round to column 2, while rows 0 and 4 and column 11 stay as they
    // were.
    select(3, 10, 1, 2);
    run_command(app, command_rotate_right);
    EXPECT_EQ(app.palette.bank[2][2], numbered(2, 10));
    EXPECT_EQ(app.palette.bank[2][3], numbered(2, 2));
    EXPECT_EQ(app.palette.bank[0][2], numbered(0, 2));
    EXPECT_EQ(app.palette.bank[4][2], numbered(4, 2));
    EXPECT_EQ(app.palette.bank[2][11], numbered(2, 11));
    EXPECT_EQ(buttons().state[button_rotate], 1);
    run_command(app, command_rotate_left);
    EXPECT_EQ(app.palette.bank[2][2], numbered(2, 2));

    // Sets the two ends of row 1, eight columns apart. Column 6 lies halfway, so red is 2 + 8 * 4
    // / 8 = 6 and blue is 0 + 8 * 4 / 8 = 4.
    app.palette.bank[1][2] = {0, 2, 0};
    app.palette.bank[1][10] = {0, 10, 8};
    run_command(app, command_gradation);
    EXPECT_EQ(app.palette.bank[1][6], (machine::PaletteEntry{0, 6, 4}));
    EXPECT_EQ(buttons().state[button_gradation], 1);
}

class MoveTest : public CommandsTest {
  protected:
    // Grabs the block at a cell, moves the pointer by (dx, dy) pixels and lets go.
    void move_block(int grab_row, int grab_column, int dx, int dy) {
        // The grabbed cell should lie in a block already selected with select(). Starting the move
        // swaps selecting for dragging, and the drop swaps them back, with the selection now on
        // the block's new place.
        point_at_cell(grab_row, grab_column);
        EXPECT_EQ(run_command(app, command_start_move), Redraw::main_window);
        EXPECT_TRUE(app.selection.dragging);
        EXPECT_FALSE(app.selection.selecting);
        app.display.pointer.pointer_x = int16_t(app.display.pointer.pointer_x + dx);
        app.display.pointer.pointer_y = int16_t(app.display.pointer.pointer_y + dy);
        // Turns the pointer's new position into a box position snapped to the grid and held on the
        // rows in use, so it comes after the pointer change and before the drop.
        follow_pointer(app.selection, app.settings.main_pos, app.display.pointer,
                       app.palette.row_count);
        EXPECT_EQ(run_command(app, command_drop), Redraw::main_window);
        EXPECT_FALSE(app.selection.dragging);
        EXPECT_TRUE(app.selection.selecting);
    }
};

TEST_F(MoveTest, ACopiedBlockLeavesItsOldPlaceAlone) {
    select(1, 1, 2, 3);
    // Eight columns right and six rows down take the top-left cell from (1, 1) to (7, 9), clear of
    // the old place, so source and target don't overlap.
    move_block(1, 1, 12 * 8, 14 * 6);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(app.palette.bank[7 + r][9 + c], numbered(1 + r, 1 + c));
            EXPECT_EQ(app.palette.bank[1 + r][1 + c], numbered(1 + r, 1 + c));
        }
    EXPECT_EQ(selected(), rect(7, 9, 8, 11));
}

TEST_F(MoveTest, AnExchangedBlockChangesPlacesWithWhatLayThere) {
    select(1, 1, 2, 3);
    run_command(app, command_exchange);
    // The exchange button is what makes the drop a swap. If it were not down, the drop would copy
    // and the checks below would fail for a misleading reason.
    ASSERT_EQ(buttons().state[button_exchange], 1);
    move_block(1, 1, 12 * 8, 14 * 6);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(app.palette.bank[7 + r][9 + c], numbered(1 + r, 1 + c));
            EXPECT_EQ(app.palette.bank[1 + r][1 + c], numbered(7 + r, 9 + c));
        }
}

TEST_F(MoveTest, ATwoRowBlockMovedOneRowDownKeepsTheOldTopRow) {
    select(3, 0, 4, 15);
    // Rows 3 and 4 land on rows 4 and 5, so row 4 is both source and target. Copying from the top
    // down within the bank would overwrite row 4 before it was read, and row 5 would end up with
    // row 3's colours.
    move_block(3, 0, 0, 14);
    for (int c = 0; c < 16; ++c) {
        EXPECT_EQ(app.palette.bank[3][c], numbered(3, c));
        EXPECT_EQ(app.palette.bank[4][c], numbered(3, c));
        EXPECT_EQ(app.palette.bank[5][c], numbered(4, c));
    }
}

TEST_F(MoveTest, ADropAtTheBlocksOwnPlaceChangesNothing) {
    for (bool exchange : {false, true}) {
        // Set directly rather than by the toggle command, as the button keeps its state from one
        // pass of the loop to the next.
        buttons().state[button_exchange] = exchange;
        select(6, 9, 4, 12);
        const PaletteBank before = app.palette.bank;
        move_block(5, 10, 5, -6);  // less than half a cell away
        EXPECT_EQ(app.palette.bank, before) << "exchange " << exchange;
        EXPECT_EQ(selected(), rect(4, 9, 6, 12)) << "exchange " << exchange;
    }
}

TEST_F(MoveTest, ABlockGrabbedAtItsLowerRightStopsAtTheLeftEdge) {
    select(5, 8, 4, 6);  // anchor at the lower right
    // The pull goes far past the left edge, and the block's own left column has to stop at 0, not
    // the grabbed one. Grabbed in its third column, the block would otherwise begin at column -2.
    move_block(5, 8, -400, 0);
    EXPECT_EQ(selected(), rect(4, 0, 5, 2));
    EXPECT_EQ(app.palette.bank[4][0], numbered(4, 6));
    EXPECT_EQ(app.palette.bank[5][2], numbered(5, 8));
}

TEST_F(MoveTest, TheMovingBlockSnapsToTheNearestCell) {
    select(2, 2, 2, 2);
    point_at_cell(2, 2);
    run_command(app, command_start_move);
    const ScreenPos p = app.settings.main_pos;
    const Box& box = app.selection.drag_box;
    // The box is 12 high although rows are 14 apart: a block's height is its rows times 14, less
    // the 2 pixels between rows.
    EXPECT_EQ(box, (Box{int16_t(p.x + 2 + 24), int16_t(p.y + 57 + 28), 12, 12}));
    const int16_t x0 = app.display.pointer.pointer_x, y0 = app.display.pointer.pointer_y;
    // Each pair is a pointer shift in pixels, measured from the grab point, and the expected shift
    // in cells. The results match adding 6 and rounding down to a whole cell: across, 5 gives 11 /
    // 12 = 0 and 6 gives 12 / 12 = 1; down, 7 gives 13 / 14 = 0 and 8 gives 14 / 14 = 1. At -7
    // both fall to -1.
    const std::pair<int, int> moves[][2] = {
        {{5, 7}, {0, 0}}, {{6, 8}, {1, 1}}, {{-6, -6}, {0, 0}}, {{-7, -7}, {-1, -1}}};
    for (const auto& m : moves) {
        app.display.pointer.pointer_x = int16_t(x0 + m[0].first);
        app.display.pointer.pointer_y = int16_t(y0 + m[0].second);
        follow_pointer(app.selection, app.settings.main_pos, app.display.pointer,
                       app.palette.row_count);
        EXPECT_EQ(box.x, p.x + 2 + 12 * (2 + m[1].first)) << m[0].first;
        EXPECT_EQ(box.y, p.y + 57 + 14 * (2 + m[1].second)) << m[0].second;
    }
}

// Without a machine: a block of two rows dragged past each edge of a grid of four rows in use
// stays on those rows and columns, snapped to a cell.
TEST(FollowPointer, KeepsTheBlockOnTheRowsInUse) {
    constexpr ScreenPos main_pos{100, 50};
    constexpr int16_t row_count = 4;
    struct Case {
        int16_t pointer_x, pointer_y;
        int16_t row, column;  // of the block's top-left cell
    };
    // A block of two rows on four can start no lower than row 2, while its single column can reach
    // 15. The last two cases sit on either side of the rounding point: 3 and 7 pixels past cell
    // (1, 5) stay there, 6 and 8 go on to (2, 6).
    const Case cases[] = {{639, 399, 2, 15},
                          {0, 0, 0, 0},
                          {639, 0, 0, 15},
                          {0, 399, 2, 0},
                          {100 + 2 + 12 * 5 + 3, 50 + 57 + 14 * 1 + 7, 1, 5},
                          {100 + 2 + 12 * 5 + 6, 50 + 57 + 14 * 1 + 8, 2, 6}};
    for (const Case& c : cases) {
        Selection s;
        s.drag_box = Box{0, 0, 12, 2 * cell_pitch_y - 2};
        pc98::PointerState pointer;
        pointer.pointer_x = c.pointer_x;
        pointer.pointer_y = c.pointer_y;
        follow_pointer(s, main_pos, pointer, row_count);
        EXPECT_EQ(s.drag_box.x, main_pos.x + grid_x + cell_pitch_x * c.column) << c.pointer_x;
        EXPECT_EQ(s.drag_box.y, main_pos.y + grid_y + cell_pitch_y * c.row) << c.pointer_y;
    }
}

// --- Picking and undo --------------------------------------------------------------------

TEST_F(CommandsTest, PickingAColourSelectsThatEntryOfTheCurrentRow) {
    set_pixel(100, 390, 12);
    app.display.pointer.pointer_x = 100;
    app.display.pointer.pointer_y = 390;
    // Only the row of the current cell counts; the column comes from the pixel's colour, 12.
    app.editor.current_cell = {3, 0};
    EXPECT_EQ(run_command(app, command_pick_color), Redraw::not_needed);
    EXPECT_EQ(selected(), (Cells{{3, 12}}));
    EXPECT_TRUE(app.selection.selecting);
    EXPECT_EQ(repeat_countdown(), 1);
    EXPECT_EQ(machine.bracket_violations(), 0u);
}

// On the 256-colour screen a pixel's colour number names a hardware entry: the cell of the
// colour of the file being edited that it shows, or the bell for another file's pixel.
TEST_F(CommandsTest, PickingAPixelOnThe256ColourScreenGivesTheCellOfItsEntryOrTheBell) {
    struct Case {
        const char* name;
        HardwarePlace place;
        int pixel;
        Cells selected;  // empty: the bell
    };
    // The first three numbers of a place work as its first hardware entry, its count of entries
    // and the file colour shown by the first. Pixel 20 with {16, 15, 1} is 20 - 16 + 1 = colour 5;
    // pixels 3 and 40 fall outside entries 16 to 30. A wide file ignores the current row: 200 is
    // 12 * 16 + 8, and its colours start at bank row 1, giving (13, 8).
    const Case cases[] = {
        {"a later file's colour 5", {16, 15, 1, false}, 20, {{3, 5}}},
        {"file 0's pixel under the later file", {16, 15, 1, false}, 3, {}},
        {"the third file's pixel", {16, 15, 1, false}, 40, {}},
        {"a wide file's colour 200", {0, 256, 0, true}, 200, {{13, 8}}},
        {"a file of 16 colours, colour 12", {0, 16, 0, false}, 12, {{3, 12}}},
        {"a file of 16 colours, colour 99 of none", {0, 16, 0, false}, 99, {}},
    };
    test_support::show_screen(machine, machine::ScreenMode::colours256);
    app.display.pick_screen();
    for (const Case& c : cases) {
        std::vector<int> numbers(machine::packed_bytes, 0);
        numbers[std::size_t(390 * machine::screen_width + 100)] = c.pixel;
        test_support::put_colour_numbers(machine, numbers);
        app.palette.place = c.place;
        // Cleared for each case, since a cell left selected by the case before would hide that a
        // pixel of another file selects nothing.
        app.selection = {};
        app.editor.picked_elsewhere = false;
        app.display.pointer.pointer_x = 100;
        app.display.pointer.pointer_y = 390;
        app.editor.current_cell = {3, 0};
        ::testing::internal::CaptureStderr();
        run_command(app, command_pick_color);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(selected(), c.selected) << c.name;
        // Checked both ways: the bell has to sound when no cell is picked and must not end the
        // output when one is.
        EXPECT_EQ(!err.empty() && err.back() == '\a', c.selected.empty()) << c.name;
    }
}

TEST_F(CommandsTest, UndoWithoutAHistoryLeavesTheButtonUp) {
    // The main window is still to be redrawn, even though no undo took place.
    EXPECT_EQ(run_command(app, command_undo), Redraw::main_window);
    EXPECT_EQ(buttons().state[button_undo], 0);
}

TEST_F(CommandsTest, UndoAndRedoGoThroughTheHistory) {
    ASSERT_EQ(history_start(app.history, machine, app.palette.bank), 0);
    app.history.undo_enabled = true;
    select(2, 2, 2, 2);
    run_command(app, command_red_up);
    // Records the bank after the change, so the history holds both the starting colours and the
    // raised red for undo and redo to move between.
    history_record(app.history, app.palette.bank);
    run_command(app, command_undo);
    EXPECT_EQ(app.palette.bank[2][2], numbered(2, 2));
    EXPECT_EQ(buttons().state[button_undo], 1);
    run_command(app, command_redo);
    // Red held the row number, 2, and the redone step makes it 3. The selection comes through both
    // commands unchanged.
    EXPECT_EQ(app.palette.bank[2][2]->red, 3);
    EXPECT_EQ(selected(), (Cells{{2, 2}}));
}

TEST_F(CommandsTest, ToggleCommandsFlipTheirButtons) {
    for (auto [command, button] :
         {std::pair{command_exchange, button_exchange}, std::pair{command_about, button_about},
          std::pair{command_files, button_files}}) {
        run_command(app, command);
        EXPECT_EQ(buttons().state[button], 1);
        // Toggles stay down until the command runs again, so no countdown is started for them,
        // unlike the buttons that get 10.
        EXPECT_EQ(buttons().countdown[button], 0);
        run_command(app, command);
        EXPECT_EQ(buttons().state[button], 0);
    }
    for (auto [command, button] :
         {std::pair{command_quit, button_quit}, std::pair{command_shell, button_shell}}) {
        EXPECT_EQ(run_command(app, command), Redraw::main_window);
        EXPECT_EQ(buttons().countdown[button], 10);
    }
    EXPECT_EQ(run_command(app, 4), Redraw::not_needed);
    EXPECT_EQ(run_command(app, 27), Redraw::not_needed);
}

}  // namespace
}  // namespace kolva
