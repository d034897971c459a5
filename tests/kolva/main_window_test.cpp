/*
 * Checks how the main window picks its interface colours, writes its level numbers and redraws its
 * parts. The plain tests call the matching and formatting functions directly on palettes they
 * build; the fixture tests change the bank, the current cell or the selection of a started editor,
 * redraw, and read the screen back. To see what a redraw touched they compare copies of the screen
 * planes, so the first copy has to be taken before the change. Positions are offsets from
 * app.settings.main_pos, with grid cells of 12 by 14 pixels starting at (2, 57).
 */
#include "kolva/main_window.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "editor_test.h"
#include "machine/host/state.h"
#include "pc98/graphics.h"

namespace kolva {
namespace {

using kolva::testing::EditorTest;

TEST(NearestColor, MatchesTheSettingsColoursToAPalette) {
    const machine::Palette16& p = machine::digital_colors;
    // Grey 10 is 3 levels away from entry 7, which is grey 7, and 5 away from entry 15, which is
    // grey 15.
    EXPECT_EQ(nearest_weighted(p, machine::PaletteEntry{10, 10, 10}), 7);
    EXPECT_EQ(nearest_weighted(p, machine::PaletteEntry{5, 13, 0}), 6);
    EXPECT_EQ(nearest_weighted(p, machine::PaletteEntry{15, 15, 15}), 15);
    EXPECT_EQ(nearest_weighted(p, machine::PaletteEntry{0, 0, 0}),
              0);  // 0 and 8 are black: the lower wins
    EXPECT_EQ(nearest_plain(p, machine::PaletteEntry{10, 10, 10}), 7);
}

TEST(NearestColor, FallsBackToEntryZeroWhenNothingIsNearEnough) {
    // Bytes past every level, as a damaged driver block may hold them.
    machine::Palette16 far;
    // Each channel is 128 - 10 = 118 levels away, while two 4-bit levels differ by 15 at most. The
    // search must still return a usable index.
    far.fill(machine::PaletteEntry{128, 128, 128});
    EXPECT_EQ(nearest_plain(far, machine::PaletteEntry{10, 10, 10}), 0);
    EXPECT_EQ(nearest_weighted(far, machine::PaletteEntry{10, 10, 10}), 0);
}

// The match alone, without a machine: the digital colours, the default settings colours (their
// nearest entries are font 0 and 15, faces 7 and 6 by weight, 7 for the plain pair).
struct UiColorCase {
    const char* name;
    int16_t mode;
    pc98::UiColors before, after;  // window, window2, font, font2
    UiColorChange changed;
};

// GoogleTest finds this overload by the parameter's type and calls it to print the case; without
// it a failure would list the raw bytes of the struct.
void PrintTo(const UiColorCase& c, std::ostream* os) {
    *os << c.name;
}

class MatchUiColors : public ::testing::TestWithParam<UiColorCase> {};

TEST_P(MatchUiColors, SaysWhichColoursChanged) {
    const UiColorCase& c = GetParam();
    // match_ui_colors changes the colours in place, so it works on a copy of the case.
    pc98::UiColors colors = c.before;
    const UiColorChange changed =
        match_ui_colors(colors, Settings{}, c.mode, machine::digital_colors);
    EXPECT_EQ(changed.window, c.changed.window);
    EXPECT_EQ(changed.font, c.changed.font);
    auto indices = [](const pc98::UiColors& u) {
        return std::array{u.window_color_index, u.window_color2_index, u.font_color_index,
                          u.font_color2_index};
    };
    EXPECT_EQ(indices(colors), indices(c.after));
}

// Mode 0 leaves the colours alone, mode 2 matches the four one by one, and mode 1 matches the
// first window colour and derives the second from it. The partner is the index with its four bits
// flipped: 7 gives 8, and in pair_from_elsewhere the old pair 2 and 13 becomes 7 and 8. The font
// colours 3 and 4 stay as they are in mode 1.
INSTANTIATE_TEST_SUITE_P(
    Modes, MatchUiColors,
    ::testing::Values(
        UiColorCase{"never", 0, {1, 2, 3, 4}, {1, 2, 3, 4}, {}},
        UiColorCase{"all_four_matched", 2, {7, 6, 0, 15}, {7, 6, 0, 15}, {}},
        UiColorCase{"second_face", 2, {7, 8, 0, 15}, {7, 6, 0, 15}, {.window = true}},
        UiColorCase{"first_face", 2, {1, 6, 0, 15}, {7, 6, 0, 15}, {.window = true}},
        UiColorCase{"first_font", 2, {7, 6, 3, 15}, {7, 6, 0, 15}, {.font = true}},
        UiColorCase{"second_font", 2, {7, 6, 0, 3}, {7, 6, 0, 15}, {.font = true}},
        // A new font colour redraws the whole window: a face that changed with it must not
        // hide it, nor it the face.
        UiColorCase{"font_and_face", 2, {7, 8, 3, 15}, {7, 6, 0, 15}, {true, true}},
        UiColorCase{"every_one", 2, {1, 2, 3, 4}, {7, 6, 0, 15}, {true, true}},
        UiColorCase{"pair_matched", 1, {7, 8, 3, 4}, {7, 8, 3, 4}, {}},
        UiColorCase{"pair_moves_together", 1, {7, 6, 3, 4}, {7, 8, 3, 4}, {.window = true}},
        UiColorCase{"pair_from_elsewhere", 1, {2, 13, 3, 4}, {7, 8, 3, 4}, {.window = true}}),
    [](const ::testing::TestParamInfo<UiColorCase>& p) { return std::string(p.param.name); });

// Of 256 entries, the interface colours come from one row of 16: the row whose matches lie
// nearest in all, the lowest such row.
std::array<int16_t, 4> ui_indices(const pc98::UiColors& u) {
    return {u.window_color_index, u.window_color2_index, u.font_color_index, u.font_color2_index};
}

// Fills the 256 entries with blue and then writes p, widened to 8 bits, over each listed row. Row
// 3 covers entries 48 to 63. A row listed twice is simply written again with the same colours.
machine::Palette256 blue_with_rows(std::initializer_list<int> rows, const machine::Palette16& p) {
    machine::Palette256 palette;
    palette.fill(machine::PaletteEntry256{0, 0, 255});
    for (int row : rows)
        for (int i = 0; i < 16; ++i) palette[std::size_t(16 * row + i)] = machine::to_8bit(p[i]);
    return palette;
}

TEST(MatchUiColors256, TakesTheLowestRowWhoseMatchesLieNearest) {
    for (int16_t mode : {1, 2}) {
        // The match on 16 colours gives the places within a row; the wide palette must give the
        // same places moved to the chosen row. For row 3 that is 55, 54, 48, 63 in mode 2 and 55,
        // 56, 48, 63 in mode 1.
        pc98::UiColors expected{7, 8, 0, 15};
        match_ui_colors(expected, Settings{}, mode, machine::digital_colors);
        for (int row : {0, 3, 15}) {
            pc98::UiColors colors{7, 8, 0, 15};
            // Row 15 holds the same colours as the row under test, so the two tie and the lower
            // one has to win. When row is 15 itself, it is the only one that is not blue.
            match_ui_colors(colors, Settings{}, mode,
                            blue_with_rows({row, 15}, machine::digital_colors));
            std::array<int16_t, 4> want = ui_indices(expected);
            for (int16_t& index : want) index = int16_t(index + 16 * row);
            EXPECT_EQ(ui_indices(colors), want) << "mode " << mode << ", row " << row;
        }
    }
}

TEST(MatchUiColors256, KeepsTheFourAndTheirPartnersInOneRowThoughOthersHoldNearerEntries) {
    // Row 6 starts at entry 96. Entry 200 lies in row 12 and entry 17 in row 1, so a search over
    // single entries could take white from 17, which comes before the white of row 6.
    machine::Palette256 palette = blue_with_rows({6}, machine::digital_colors);
    palette[200] = {0, 0, 0};       // black, alone in its row
    palette[17] = {255, 255, 255};  // white, alone in its row
    pc98::UiColors colors{7, 8, 0, 15};
    match_ui_colors(colors, Settings{}, 2, palette);
    EXPECT_EQ(ui_indices(colors), (std::array<int16_t, 4>{96 + 7, 96 + 6, 96 + 0, 96 + 15}));
    // The second window colour is 102 after mode 2. Mode 1 must replace it with the partner of
    // 103, which is 104 and so still in row 6.
    match_ui_colors(colors, Settings{}, 1, palette);
    EXPECT_EQ(colors.window_color_index, 96 + 7);
    EXPECT_EQ(colors.window_color2_index, pc98::xor_color(96 + 7));
}

// A palette of 4-bit colours shown at 8 bits in every row gives the 16-colour screen's matches.
TEST(MatchUiColors256, MatchesFourBitColoursAtEightBitsAsTheyMatchAtFour) {
    // A fixed seed and wrapping unsigned arithmetic give the same 200 palettes on each run, so a
    // failing round can be repeated. The shifts take three separate groups of four bits, each a
    // level from 0 to 15.
    uint32_t seed = 9;
    for (int round = 0; round < 200; ++round) {
        machine::Palette16 p;
        for (machine::PaletteEntry& e : p) {
            seed = seed * 1103515245u + 12345u;
            e = {uint8_t((seed >> 8) & 15), uint8_t((seed >> 12) & 15), uint8_t((seed >> 16) & 15)};
        }
        for (int16_t mode : {1, 2}) {
            pc98::UiColors at4{1, 2, 3, 4}, at8{1, 2, 3, 4};
            const UiColorChange changed4 = match_ui_colors(at4, Settings{}, mode, p);
            // All sixteen rows are alike, so row 0 wins the tie and the indices can be compared
            // without an offset.
            const machine::Palette256 wide =
                blue_with_rows({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, p);
            const UiColorChange changed8 = match_ui_colors(at8, Settings{}, mode, wide);
            ASSERT_EQ(ui_indices(at8), ui_indices(at4)) << "round " << round << " mode " << mode;
            ASSERT_EQ(changed8, changed4);
        }
    }
}

TEST(FormatLevel, WritesOneOrTwoDigits) {
    const std::pair<int16_t, const char*> cases[] = {{0, "0"}, {7, "7"}, {10, "10"}, {15, "15"}};
    for (const auto& [level, text] : cases) {
        // The filler shows a missing terminator: after \"7\" an x would follow and the comparison
        // would fail.
        char buffer[4] = {'x', 'x', 'x', 'x'};
        format_level(buffer, level);
        EXPECT_STREQ(buffer, text);
    }
}

// Each entry at its own depth: 4-bit levels in decimal, 8-bit ones as two hexadecimal digits.
TEST(FillLevelTexts, ShowsEachEntryAtItsDepth) {
    PaletteBank bank{};
    // An entry stores green, red, blue, while the texts run red, green, blue. So 12, 3, 0 shows as
    // 3 in the first text and 12 in the second.
    bank[3][0] = machine::PaletteEntry{12, 3, 0};
    bank[3][1] = machine::PaletteEntry256{0x0a, 0xff, 0x00};
    bank[3][2] = empty_cell;
    LevelTexts texts{};
    fill_level_texts(bank, 3, texts);
    auto text = [&](int entry, int channel) {
        return std::string(texts[std::size_t(entry)][std::size_t(channel)].data());
    };
    EXPECT_EQ(text(0, 0), "3");
    EXPECT_EQ(text(0, 1), "12");
    EXPECT_EQ(text(1, 0), "FF");
    EXPECT_EQ(text(1, 1), "0A");
    EXPECT_EQ(text(1, 2), "00");
    EXPECT_EQ(text(2, 0), "") << "an empty entry shows no numbers";
}

// Adds ways to read the screen back to the editor fixture: copies of the planes for comparing
// whole screens, and single pixels as colour indices.
class MainWindowTest : public EditorTest {
  protected:
    // Joins the visible part of each plane, screen_bytes long, one after the other. The two
    // helpers below rely on this layout.
    std::vector<uint8_t> planes() {
        std::vector<uint8_t> bytes;
        for (const auto& plane : machine.state().planes.split())
            bytes.insert(bytes.end(), plane.begin(), plane.begin() + machine::screen_bytes);
        return bytes;
    }
    // Screen x of every pixel that differs between two plane copies.
    static std::vector<std::pair<int, int>> changed_pixels(const std::vector<uint8_t>& a,
                                                           const std::vector<uint8_t>& b) {
        // Both copies must have the same length. A pixel whose colour differs in several planes is
        // listed once for each of them, so the size of the result is not a count of pixels.
        std::vector<std::pair<int, int>> pixels;
        for (size_t i = 0; i < a.size(); ++i) {
            uint8_t diff = a[i] ^ b[i];
            // Dropping the plane leaves the offset on the screen, with 80 bytes to a line and the
            // highest bit leftmost. Offset 165 with bit 2 is x = 5 * 8 + 2 = 42, y = 2.
            size_t offset = i % machine::screen_bytes;
            for (int bit = 0; bit < 8; ++bit)
                if (diff & (0x80 >> bit))
                    pixels.emplace_back(int(offset % 80) * 8 + bit, int(offset / 80));
        }
        return pixels;
    }
    int pixel(int x, int y) { return app.display.get_pixel(int16_t(x), int16_t(y)); }
    // The colour of a pixel in a copy of the planes.
    static int color_in(const std::vector<uint8_t>& planes, int x, int y) {
        return machine::pixel_index(
            [&](int plane, uint16_t offset) {
                return planes[size_t(plane) * machine::screen_bytes + offset];
            },
            x, y);
    }
    // Redraws with the pointer at rest: with both cells equal, the redraw sees no change of row. A
    // test that moves to another row sets the two cells itself.
    void refresh() {
        app.editor.previous_cell = app.editor.current_cell;
        refresh_main_window(app);
    }
};

TEST_F(MainWindowTest, CellLooksFollowTheCurrentRow) {
    start();
    app.editor.current_cell = {2, 0};
    // Row 2 is current, so column 4 of the other rows is compared with this entry. Row 5 equals it
    // and row 6 differs in blue alone. An empty cell counts as different too, and a selected one
    // reports only that it is selected.
    entry(2, 4) = {1, 2, 3};
    entry(5, 4) = {1, 2, 3};
    entry(6, 4) = {1, 2, 4};
    entry(7, 4) = empty_cell;
    app.selection.cell_selected[8][4] = 1;
    entry(8, 4) = {1, 2, 3};
    auto look = [&](int16_t row) {
        return cell_look(app.palette.bank, app.selection, app.editor.current_cell.row, row, 4);
    };
    EXPECT_EQ(look(5), look_plain);
    EXPECT_EQ(look(6), look_plain | look_differs);
    EXPECT_EQ(look(7), look_plain | look_empty | look_differs);
    EXPECT_EQ(look(8), look_selected);
}

TEST_F(MainWindowTest, APlainCellShowsItsColumnsColourAndAnEmptyOneADot) {
    start();
    // Row 0 is current; row 3 is empty; row 1's entry 9 equals row 0's (the grey ramp).
    const ScreenPos p = app.settings.main_pos;
    // Three pixels into the cell from here is clear of the border. Where the row's entry equals
    // the current one, the cell is drawn with its column number as the colour index, here 9.
    const int x = p.x + 2 + 12 * 9, y1 = p.y + 57 + 14 + 1, y3 = p.y + 57 + 42 + 1;
    EXPECT_EQ(pixel(x + 3, y1 + 3), 9);
    const int dark = app.display.colors.font_color_index;
    const int light = app.display.colors.font_color2_index;
    EXPECT_EQ(pixel(x + 3, y3 + 3), dark);
    EXPECT_EQ(pixel(x + 6, p.y + 57 + 42 + 6), light);  // the dot
    EXPECT_EQ(pixel(x + 5, p.y + 57 + 42 + 6), dark);
}

TEST_F(MainWindowTest, ChangingOneEntryOfTheCurrentRowRedrawsOnlyItsColumn) {
    start();
    const std::vector<uint8_t> before = planes();
    app.palette.write_cell(0, 5, machine::PaletteEntry{1, 1, 1});
    refresh();
    const ScreenPos p = app.settings.main_pos;
    const auto pixels = changed_pixels(before, planes());
    ASSERT_FALSE(pixels.empty());
    for (const auto& [x, y] : pixels) {
        // Column 5 starts 12 * 5 = 60 pixels into the grid, and the next column starts at 72.
        EXPECT_GE(x, p.x + 2 + 60) << x << ", " << y;
        EXPECT_LT(x, p.x + 2 + 72) << x << ", " << y;
    }
    // The redraw clears the flags it has dealt with; one left set would make the next redraw draw
    // that cell again.
    for (const auto& row : app.palette.cell_redraw)
        for (uint8_t flag : row) EXPECT_EQ(flag, 0);
    EXPECT_EQ(machine.state().palette.entries[5].red, 1);
}

TEST_F(MainWindowTest, AnUnchangedBankRedrawsNothing) {
    start();
    const std::vector<uint8_t> before = planes();
    refresh();
    EXPECT_TRUE(changed_pixels(before, planes()).empty());
}

TEST_F(MainWindowTest, ANewCurrentRowMovesTheFrameAndGoesToTheHardware) {
    start();
    const ScreenPos p = app.settings.main_pos;
    // The top edge of a row's frame lies one pixel above its cells, which start at 57.
    auto frame_pixel = [&](int row) { return pixel(p.x + 1 + 100, p.y + 56 + 14 * row); };
    const int light = app.display.colors.font_color2_index;
    ASSERT_EQ(frame_pixel(0), light);
    // The old cell has to be kept before the new one is set, since the redraw finds the move by
    // comparing them. Calling refresh here would make them equal and hide it.
    app.editor.previous_cell = app.editor.current_cell;
    app.editor.current_cell = {2, 0};
    refresh_main_window(app);
    EXPECT_EQ(frame_pixel(2), light);
    EXPECT_NE(frame_pixel(0), light);
    const auto& hw = machine.state().palette.entries;
    EXPECT_EQ(hw[15], (machine::PaletteEntry{15, 15, 15}));
    EXPECT_EQ(hw[7], (machine::PaletteEntry{7, 7, 7}));
    EXPECT_EQ(hw[1], (machine::PaletteEntry{0, 0, 7}));
}

TEST_F(MainWindowTest, AColourModeTwoMatchFollowsTheDriversPalette) {
    start();
    // A reference, so the checks after each call of choose_ui_colors see the new indices.
    const pc98::UiColors& c = app.display.colors;
    EXPECT_EQ(c.font_color_index, 0);
    EXPECT_EQ(c.font_color2_index, 15);
    EXPECT_EQ(c.window_color_index, 10);
    EXPECT_EQ(c.window_color2_index, 7);
    EXPECT_EQ(choose_ui_colors(app), UiColorChange{});

    // The window colour is grey 10. Entry 9 now matches it exactly and entry 10 has moved two
    // levels away, so the face goes from 10 to 9.
    app.palette.set_palette_entry(9, machine::PaletteEntry{10, 10, 10});
    app.palette.set_palette_entry(10, machine::PaletteEntry{12, 12, 12});
    EXPECT_EQ(choose_ui_colors(app), UiColorChange{.window = true});  // a face colour only
    EXPECT_EQ(c.window_color_index, 9);

    // With entry 0 at level 3, entry 1 at level 1 is the nearest to black. The text context has to
    // take the new index as well, or numbers would still be drawn in the old one.
    app.palette.set_palette_entry(0, machine::PaletteEntry{3, 3, 3});
    EXPECT_EQ(choose_ui_colors(app), UiColorChange{.font = true});
    EXPECT_EQ(c.font_color_index, 1);
    EXPECT_EQ(app.view.text_gc->foreground, 1);
}

TEST_F(MainWindowTest, ANewFaceColourFromTheCurrentRowRepaintsEveryLevelColumn) {
    start();
    const ScreenPos p = app.settings.main_pos;
    // The left pixel of each level column is never covered by its numbers.
    auto column_face = [&](int column) { return pixel(p.x + 2 + 12 * column, p.y + 20); };
    ASSERT_EQ(app.display.colors.window_color_index, 10);
    ASSERT_EQ(column_face(0), 10);
    // Entry 9 of the live palette becomes the nearest match of the window colour.
    app.palette.write_cell(0, 9, machine::PaletteEntry{10, 10, 10});
    app.palette.write_cell(0, 10, machine::PaletteEntry{12, 12, 12});
    refresh();
    ASSERT_EQ(app.display.colors.window_color_index, 9);
    for (int column = 0; column < 16; ++column) EXPECT_EQ(column_face(column), 9) << column;
}

TEST_F(MainWindowTest, ANewFontColourFromTheCurrentRowRedrawsTheWholeWindowInIt) {
    start();
    const ScreenPos p = app.settings.main_pos;
    ASSERT_EQ(app.display.colors.font_color_index, 0);
    app.palette.write_cell(0, 0,
                           machine::PaletteEntry{3, 3, 3});  // entry 1 becomes the nearest to black
    refresh();
    ASSERT_EQ(app.display.colors.font_color_index, 1);
    // None of these pixels lies in column 0, the one whose entry changed, so they show colour 1
    // only if the whole window is redrawn.
    EXPECT_EQ(pixel(p.x, p.y + 100), 1);                           // the window's left edge
    EXPECT_EQ(pixel(p.x + 1, p.y + 100), 1);                       // inside, beside the grid
    EXPECT_EQ(pixel(p.x + 2 + 12 * 4 + 3, p.y + 57 + 42 + 3), 1);  // an empty cell of row 3
    EXPECT_EQ(pixel(p.x, p.y + 1), 1);                             // the header's light edge
    EXPECT_EQ(app.view.text_gc->foreground, 1);
}

TEST_F(MainWindowTest, ColourModeOneMovesTheWindowPairTogether) {
    app.options.color_mode = 1;
    start();
    const pc98::UiColors& c = app.display.colors;
    EXPECT_EQ(c.window_color_index, 10);
    // Flipping the four bits of 10 gives 5. The partner follows from the index alone, whatever
    // colour that entry holds.
    EXPECT_EQ(c.window_color2_index, 5);
    EXPECT_EQ(c.font_color_index, 0);
    EXPECT_EQ(choose_ui_colors(app), UiColorChange{});
}

TEST_F(MainWindowTest, APressedButtonIsDrawnRaisedAgainAfterTenTurns) {
    start();
    const ScreenPos p = app.settings.main_pos;
    // This pixel belongs to the button's face, so its colour tells a raised button from a pressed
    // one.
    auto face = [&] { return pixel(p.x + 1 + 2, p.y + 1 + 2); };  // inside the red button
    const int raised = face();
    pointer(361, 49, kolva::testing::left);
    poll();
    pointer(361, 49);
    turns(2);
    EXPECT_NE(face(), raised);
    // A press starts a countdown of ten turns. Two turns were enough to see the button down, and
    // twelve more take it past the end of the countdown.
    turns(12);
    EXPECT_EQ(face(), raised);
}

TEST_F(MainWindowTest, WithoutAHistoryTheUndoButtonIsNeverDrawn) {
    start();
    app.history.undo_enabled = false;
    const ScreenPos p = app.settings.main_pos;
    const std::vector<uint8_t> before = planes();
    // The state is set by hand, because the question is what the redraw does with a pressed undo
    // button when there is no history. The red button is set as well, to prove that the redraw did
    // draw buttons.
    app.view.buttons.state[button_undo] = 1;
    app.view.buttons.state[button_red] = 1;
    refresh();
    for (const auto& [x, y] : changed_pixels(before, planes())) {
        EXPECT_TRUE(x < p.x + 103 || x >= p.x + 103 + 16) << x << ", " << y;
    }
    EXPECT_FALSE(changed_pixels(before, planes()).empty());  // the red button was drawn
}

TEST_F(MainWindowTest, TheMovingBlocksOutlineLeavesNoTrace) {
    start();
    const std::vector<uint8_t> before = planes();
    // A block being moved is outlined on top of the window. When the dragging ends, the pixels
    // beneath must come back exactly, which the comparison with the first copy checks.
    app.selection.dragging = true;
    app.selection.drag_box = {int16_t(app.settings.main_pos.x + 2),
                              int16_t(app.settings.main_pos.y + 57), 24, 26};
    refresh();
    EXPECT_TRUE(app.view.outline.drawn);
    EXPECT_FALSE(changed_pixels(before, planes()).empty());
    app.selection.dragging = false;
    refresh();
    EXPECT_FALSE(app.view.outline.drawn);
    EXPECT_TRUE(changed_pixels(before, planes()).empty());
    EXPECT_EQ(machine.bracket_violations(), 0u);
}

TEST_F(MainWindowTest, TheOutlineFollowsAtOnceAndMarchesEverySixTicks) {
    start();
    // A reference into the window system's state, so setting it to 0 here makes the next step of
    // the stripes due at once.
    int16_t& countdown = app.zet.repeat_countdown;
    const ScreenPos p = app.settings.main_pos;
    app.selection.dragging = true;
    app.selection.drag_box = {int16_t(p.x + 2), int16_t(p.y + 57), 24, 26};
    countdown = 0;
    refresh();
    EXPECT_EQ(countdown, 6);
    const std::vector<uint8_t> first = planes();
    refresh();  // in place while the countdown runs: nothing is drawn
    EXPECT_TRUE(changed_pixels(first, planes()).empty());
    countdown = 0;
    refresh();  // the stripes step on
    EXPECT_FALSE(changed_pixels(first, planes()).empty());
    const std::vector<uint8_t> marched = planes();
    // The step before has just restarted the countdown, so this drawing can only come from the new
    // position.
    app.selection.drag_box.x = int16_t(p.x + 2 + 12);
    refresh();  // moved: drawn at once, countdown or not
    EXPECT_EQ(app.view.outline.box.x, p.x + 2 + 12);
    EXPECT_FALSE(changed_pixels(marched, planes()).empty());
}

// Outlines are checked pixel by pixel along all four edges, corners included.
struct OutlineCase {
    const char* name;
    int row_before, row_after;  // the current row, then the row the pointer moves to
    // The rectangle in window coordinates of the main window's client, and its edge colours.
    int x, y, width, height;
    bool top_left_light, bottom_right_light;
    int outline_row;  // -1: the rectangle is the frame's border (relative to the frame)
};

void PrintTo(const OutlineCase& c, std::ostream* os) {
    *os << c.name;
}

class MainWindowOutlineTest : public MainWindowTest,
                              public ::testing::WithParamInterface<OutlineCase> {};

TEST_P(MainWindowOutlineTest, EveryPixelOfTheEdgesHasItsColour) {
    const OutlineCase& c = GetParam();
    start();
    const ScreenPos p = app.settings.main_pos;
    // Keeps the previous cell up to date as the loop would, so the second call draws over the
    // frame that the first one left.
    auto to_row = [&](int row) {
        app.editor.previous_cell = app.editor.current_cell;
        app.editor.current_cell = {int8_t(row), 0};
        refresh_main_window(app);
    };
    to_row(c.row_before);
    to_row(c.row_after);
    const int light = app.display.colors.font_color2_index;
    const int dark = app.display.colors.font_color_index;
    int left = p.x + c.x, top = p.y + c.y;
    if (c.outline_row >= 0) top += 14 * c.outline_row;
    if (c.outline_row < 0) {
        // The border belongs to the frame window, which is the parent of the main window's client,
        // so its position is read from there.
        const zet::Window& frame =
            app.zet.windows[size_t(app.zet.windows[size_t(app.editor.main_window)].parent)];
        left = frame.x;
        top = frame.y;
    }
    const int right = left + c.width - 1, bottom = top + c.height - 1;
    const int top_left = c.top_left_light ? light : dark;
    const int bottom_right = c.bottom_right_light ? light : dark;
    // Wrong pixels are collected and reported together with their number and the first of them.
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    std::vector<std::string> wrong;
    auto expect = [&](int x, int y, int color) {
        int got = pixel(x, y);
        if (got != color)
            wrong.push_back(std::to_string(x) + "," + std::to_string(y) + "=" +
                            std::to_string(got));
    };
    for (int x = left; x < right; ++x) expect(x, top, top_left);
    for (int y = top; y < bottom; ++y) expect(left, y, top_left);
    for (int y = top + 1; y <= bottom; ++y) expect(right, y, bottom_right);
    for (int x = left + 1; x <= right; ++x) expect(x, bottom, bottom_right);
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " pixels, first " << wrong.front();
}

// A frame starts at 56 + 14 * row in the window, so row 5 has its top edge at 126. The border is
// the client's 196 pixels plus one on each side, and its height comes to 17 * 14 + 57 + 2 + 8 =
// 305.
INSTANTIATE_TEST_SUITE_P(
    Cases, MainWindowOutlineTest,
    ::testing::Values(
        // The current row's frame: 194 wide and 14 high, light all round.
        OutlineCase{"FrameOfTheFirstRow", 0, 0, 1, 56, 194, 14, true, true, 0},
        OutlineCase{"FrameOfAMovedRow", 0, 5, 1, 56, 194, 14, true, true, 5},
        OutlineCase{"FrameOfTheLastRow", 3, 16, 1, 56, 194, 14, true, true, 16},
        // The frame of the row left behind is drawn over in the window's dark inside.
        OutlineCase{"FrameOfTheRowLeft", 5, 2, 1, 56, 194, 14, false, false, 5},
        // The window frame's border: 198 by 17 rows of 14 + 57 + 2 + the 8-row title bar.
        OutlineCase{"WindowFrameBorder", 0, 0, 0, 0, 198, 17 * 14 + 57 + 2 + 8, true, false, -1}),
    [](const ::testing::TestParamInfo<OutlineCase>& p) { return p.param.name; });

// The title bar of a frame: eight rows of the checker in the window colour over what lay there,
// from the close mark to the right border; the about window's lies partly over the main window.
struct TitleBarCase {
    const char* name;
    bool about;  // the about window's frame, else the main window's
};

void PrintTo(const TitleBarCase& c, std::ostream* os) {
    *os << c.name;
}

class TitleBarTest : public MainWindowTest, public ::testing::WithParamInterface<TitleBarCase> {};

TEST_P(TitleBarTest, HasEightCheckeredRowsAcrossTheFrame) {
    start();
    zet::ZetWindow client = app.editor.main_window;
    std::vector<uint8_t> under(planes().size(), 0);  // the screen was blank under the main window
    if (GetParam().about) {
        // Copied before the click that opens the about window, because the gaps in the checker
        // must show what was on the screen until then.
        under = planes();
        click(app.settings.main_pos.x + 167, app.settings.main_pos.y + 9);
        turns(5);
        client = app.about.about_window;
        ASSERT_NE(client, 0);
    }
    const zet::Window& f = app.zet.windows[size_t(app.zet.windows[size_t(client)].parent)];
    const int window_color = app.display.colors.window_color_index;
    const int first_x = f.x + app.display.icon_width(0) + 1;  // right of the mark and its shadow
    std::vector<std::string> wrong;
    for (int y = f.y + 1; y <= f.y + 8; ++y) {
        for (int x = first_x; x <= f.x + f.width - 2; ++x) {
            // The pattern is tied to screen coordinates and not to the window, so it does not
            // shift with the frame's position. At x = 355 the lowest three bits are 3 and the mask
            // is 0x10.
            const bool dot = (pc98::checker_pattern[size_t(y & 7)] & (0x80 >> (x & 7))) != 0;
            const int want = dot ? window_color : color_in(under, x, y);
            if (pixel(x, y) != want) wrong.push_back(std::to_string(x) + "," + std::to_string(y));
        }
    }
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " pixels, first " << wrong.front();
}

INSTANTIATE_TEST_SUITE_P(Cases, TitleBarTest,
                         ::testing::Values(TitleBarCase{"MainWindow", false},
                                           TitleBarCase{"AboutWindow", true}),
                         [](const ::testing::TestParamInfo<TitleBarCase>& p) {
                             // GoogleTest puts this name into the test's name, so it must be
                             // unique in the suite and made of letters, digits and underscores.
                             return p.param.name;
                         });

// A right click on the grid clears the selection: every cell is drawn as it was before.
struct ClearedSelectionCase {
    const char* name;
    // The second cell may lie above or to the left of the first, as in BlockUpwards, which drags
    // from (9, 12) to (7, 3).
    int row1, column1, row2, column2;  // selected from the first to the second cell
};

void PrintTo(const ClearedSelectionCase& c, std::ostream* os) {
    *os << c.name;
}

class ClearedSelectionTest : public MainWindowTest,
                             public ::testing::WithParamInterface<ClearedSelectionCase> {};

TEST_P(ClearedSelectionTest, LeavesTheGridAsBeforeTheSelection) {
    const ClearedSelectionCase& c = GetParam();
    start();
    const ScreenPos p = app.settings.main_pos;
    auto cell_x = [&](int column) { return p.x + 2 + 12 * column + 5; };
    auto cell_y = [&](int row) { return p.y + 57 + 14 * row + 6; };
    // The pointer rests on the second cell before the first copy is taken, and the test ends there
    // too. With another current row at the end, the frame and the cell looks would differ for
    // reasons other than the selection.
    pointer(cell_x(c.column2), cell_y(c.row2));
    poll();
    turns(3);
    const std::vector<uint8_t> before = planes();

    // Press on the first cell, move with the button held, release on the second: each step needs
    // its own poll for the loop to see a drag.
    pointer(cell_x(c.column1), cell_y(c.row1), kolva::testing::left);
    poll();
    pointer(cell_x(c.column2), cell_y(c.row2), kolva::testing::left);
    poll();
    pointer(cell_x(c.column2), cell_y(c.row2));
    poll();
    turns(3);
    // Without this check the comparison at the end would also pass if no selection had been drawn
    // at all.
    ASSERT_FALSE(changed_pixels(before, planes()).empty()) << "the selection is drawn";

    click(cell_x(c.column2), cell_y(c.row2), kolva::testing::right);
    turns(3);
    for (const auto& row : app.selection.cell_selected)
        for (uint8_t selected : row) ASSERT_EQ(selected, 0);
    const auto pixels = changed_pixels(before, planes());
    EXPECT_TRUE(pixels.empty()) << pixels.size() << " pixels, first " << pixels.front().first << ","
                                << pixels.front().second;
}

INSTANTIATE_TEST_SUITE_P(Cases, ClearedSelectionTest,
                         ::testing::Values(ClearedSelectionCase{"OneCellOfTheFirstRow", 0, 4, 0, 4},
                                           ClearedSelectionCase{"OneCellFurtherDown", 6, 9, 6, 9},
                                           ClearedSelectionCase{"BlockOverThreeRows", 3, 2, 5, 7},
                                           ClearedSelectionCase{"BlockUpwards", 9, 12, 7, 3}),
                         [](const ::testing::TestParamInfo<ClearedSelectionCase>& p) {
                             return p.param.name;
                         });

}  // namespace
}  // namespace kolva
