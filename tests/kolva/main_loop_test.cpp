/*
 * Plays pointer and key input into the editor's main loop on a simulated machine and checks what
 * becomes of the palette, the buttons, the window and the loop itself. A test places the pointer
 * or queues keys, then poll or turns carries that input through the loop before the result is
 * read. The steps of one test share the fixture's app, loop and machine, so an earlier click
 * decides which cell a later button press changes. Settings and options that the start reads are
 * set before it.
 */
#include "kolva/main_loop.h"

#include <gtest/gtest.h>

#include <string>

#include "editor_test.h"
#include "kolva/command_decoding.h"
#include "machine/host/state.h"

namespace kolva {
namespace {

using kolva::testing::EditorTest;
using kolva::testing::left;
using kolva::testing::right;

using MainLoopTest = EditorTest;

// The main window opens at (352, 40): grid cell (r, c) is centred at (360 + 12c, 103 + 14r).

TEST_F(MainLoopTest, TheGridReachesFromColumnZeroToFifteen) {
    start();
    struct Case {
        int x, y;
        Cell cell;
    };
    // The order of the cases matters: with nothing selected, a point off the grid leaves the
    // current cell as it was. (546, 200) is one pixel right of column 15, at the height of row 7,
    // yet (16, 0) stays from the case before. The last row ends at y = 97 + 14 * 17 - 1 = 334.
    const Case cases[] = {{354, 97, {0, 0}},  {545, 97, {0, 15}},  {360, 110, {0, 0}},
                          {360, 111, {1, 0}}, {360, 334, {16, 0}}, {546, 200, {16, 0}},
                          {360, 335, {16, 0}}};
    for (const Case& c : cases) {
        pointer(c.x, c.y);
        poll();
        EXPECT_EQ(app.editor.current_cell, c.cell) << c.x << ", " << c.y;
    }
}

TEST_F(MainLoopTest, OffTheGridTheFirstSelectedCellIsCurrent) {
    start();
    // Column (384 - 360) / 12 = 2, row (145 - 103) / 14 = 3.
    click(384, 145);  // selects (3, 2)
    pointer(100, 390);
    poll();
    EXPECT_EQ(app.editor.current_cell, (Cell{3, 2}));
}

TEST_F(MainLoopTest, AButtonIsHitOnItsIconAndThePixelAroundIt) {
    start();
    struct Case {
        int dx, dy;  // from the client area's corner
        int16_t id;
    };
    // Neighbouring areas meet without a gap: red takes dx 1 to 16 and green begins at 17. The
    // exchange button is wider, 49 to 66, while dx 176 falls between the about and quit buttons.
    const Case cases[] = {
        {0, 1, no_button},        {1, 1, button_red},        {16, 16, button_red},
        {17, 1, button_green},    {16, 17, no_button},       {1, 0, no_button},
        {49, 1, button_exchange}, {66, 16, button_exchange}, {67, 1, button_rotate},
        {153, 1, no_button},      {175, 1, button_about},    {176, 1, no_button},
        {178, 1, button_quit},    {193, 16, button_quit},    {194, 1, no_button}};
    for (const Case& c : cases) {
        // The position is written straight into the display state without a poll, so the lookup is
        // tested without pressing anything.
        app.display.pointer.pointer_x = int16_t(352 + c.dx);
        app.display.pointer.pointer_y = int16_t(40 + c.dy);
        EXPECT_EQ(button_at_pointer(app.display, app.settings.main_pos, app.view.main_buttons),
                  c.id)
            << c.dx << ", " << c.dy;
    }
}

TEST_F(MainLoopTest, EachLevelLineIsElevenPixelsHigh) {
    start();
    struct Case {
        int dy;       // from the client area's top
        int channel;  // 0 red, 1 green, 2 blue, -1 none
    };
    // The lines follow each other from dy 20: red to 30, green to 41, blue to 52. x = 420 is in
    // column 5, as (420 - 354) / 12 rounds down to 5.
    const Case cases[] = {{19, -1}, {20, 0}, {30, 0}, {31, 1}, {41, 1}, {42, 2}, {52, 2}, {53, -1}};
    for (const Case& c : cases) {
        // Levels raised by earlier cases stay raised, so the comparison needs a fresh copy before
        // each click. The comparisons below count as 1 for the channel hit and 0 for the others.
        const machine::PaletteEntry before = *entry(0, 5);
        click(420, 40 + c.dy);
        const machine::PaletteEntry after = *entry(0, 5);
        EXPECT_EQ(after.red, before.red + (c.channel == 0)) << c.dy;
        EXPECT_EQ(after.green, before.green + (c.channel == 1)) << c.dy;
        EXPECT_EQ(after.blue, before.blue + (c.channel == 2)) << c.dy;
    }
}

TEST_F(MainLoopTest, APressOnAWindowOverTheMainWindowLeavesItsButtonsAndBarsAlone) {
    start();
    click(420, 117);  // selects (1, 5)
    const PaletteBank before = app.palette.bank;
    // A window over the button strip and the level bars, as a dragged file selector can lie.
    const zet::ZetWindow cover = zet::ZetOpenWindow(app.zet, 0, 352, 40, 196, 50, 1);
    ASSERT_GT(cover, 0);
    zet::ZetSetEventMask(app.zet, cover, zet::ButtonPressMask | zet::ButtonReleaseMask);
    // Beneath the cover these points are the red button, the green level of column 5, the quit
    // button and the undo button.
    const std::pair<int, int> presses[] = {{361, 49}, {420, 76}, {538, 49}, {467, 49}};
    for (const auto& [x, y] : presses) {
        for (uint8_t button : {left, right}) click(x, y, button);
    }
    // A quit press ends the loop nine turns later, so twelve turns give one that slipped through
    // time to show.
    turns(12);
    EXPECT_EQ(app.palette.bank, before);
    EXPECT_FALSE(loop.quit);
    EXPECT_EQ(app.view.buttons.state, ButtonStates{}.state);
}

TEST_F(MainLoopTest, AWindowPositionFromTheStateFileIsKeptOnTheScreen) {
    app.settings.main_pos = {600, 380};
    ASSERT_EQ(start_main_loop(app), 0);
    // The window is 196 by 295 pixels with its 17 rows, so on a 640 by 400 screen the furthest
    // corner is (640 - 196, 400 - 295).
    EXPECT_EQ(app.settings.main_pos, (ScreenPos{444, 105}));
}

TEST_F(MainLoopTest, AQuitPressEndsTheLoopNineTurnsLater) {
    for (uint8_t button : {left, right}) {
        // The second round must not inherit the quit flag or the button countdown of the first.
        loop = LoopState{};
        app.view.buttons = ButtonStates{};
        start();
        pointer(538, 49, button);
        poll();
        ASSERT_EQ(app.view.buttons.countdown[button_quit], 10);
        // The button is released here, and the countdown still runs to its end.
        pointer(538, 49);
        for (int turn = 1; turn < 9; ++turn) {
            turns(1);
            EXPECT_FALSE(loop.quit) << "turn " << turn;
        }
        turns(1);
        EXPECT_TRUE(loop.quit);
        EXPECT_EQ(loop.no_save, button == right);
        EXPECT_EQ(end_main_loop(app, loop), 0);
    }
}

TEST_F(MainLoopTest, EscapeGoesThroughTheQuitButtonAndDotEndsAtOnce) {
    start();
    // Escape only presses the quit button, whose countdown has yet to run; the dot sets loop.quit
    // in the turn that reads it, with saving left on.
    front_end->pending_keys.push_back(machine::key_escape);
    turns(1);
    EXPECT_EQ(app.view.buttons.state[button_quit], 1);
    EXPECT_FALSE(loop.quit);
    front_end->pending_keys.push_back('.');
    turns(1);
    EXPECT_TRUE(loop.quit);
    EXPECT_FALSE(loop.no_save);
}

TEST_F(MainLoopTest, AnExclamationMarkWithoutDebugModeOpensNoShell) {
    start();
    front_end->pending_keys.push_back('!');
    turns(2);
    EXPECT_EQ(app.view.buttons.state[button_shell], 0);
}

TEST_F(MainLoopTest, WithoutADollTheSetKeysAreReadAndChangeNothing) {
    start();
    ASSERT_FALSE(app.doll);
    // Redraws left over from the start finish first, so the planes copied next belong to a screen
    // at rest.
    turns(5);
    const machine::Planes planes = machine.state().planes;
    for (char key = '0'; key <= '9'; ++key) front_end->pending_keys.push_back(key);
    turns(20);
    EXPECT_FALSE(machine.kbhit());
    EXPECT_EQ(loop.doll_set, -1);
    EXPECT_TRUE(machine.state().planes == planes);
}

TEST_F(MainLoopTest, WithBothButtonsDownTheRightColumnWins) {
    start();
    click(420, 117);  // selects (1, 5) of the grey ramp
    pointer(361, 49, left | right);
    poll();
    // The second field is red. The right button lowers it from 5 to 4; had the left one won, it
    // would be 6.
    EXPECT_EQ(entry(1, 5), (machine::PaletteEntry{5, 4, 5}));
}

TEST_F(MainLoopTest, AClickWithinOnePollIsSeenAndTwoQuickClicksAreTwo) {
    start();
    click(420, 117);  // selects (1, 5) of the grey ramp
    front_end->from_host = true;
    machine::PointerQueue& host = front_end->host;
    // The move, press and release are queued before a single turn runs. Code that looked only at
    // the latest button state would find the button up and miss the click.
    host.move(361, 49);  // the red button
    host.button(left, true);
    host.button(left, false);
    turns(10);
    EXPECT_EQ(entry(1, 5)->red, 6);
    for (int i = 0; i < 2; ++i) {
        host.button(left, true);
        host.button(left, false);
    }
    turns(10);
    EXPECT_EQ(entry(1, 5)->red, 8);
}

TEST_F(MainLoopTest, CtrlZAndCtrlYPressTheUndoButtonAsItsLeftAndRightClick) {
    start();
    click(420, 117);
    click(361, 49);
    ASSERT_EQ(entry(1, 5)->red, 6);
    turns(12);  // the red button comes up again
    front_end->pending_keys.push_back(key_undo);
    turns(1);
    EXPECT_EQ(entry(1, 5)->red, 5);
    EXPECT_EQ(app.view.buttons.state[button_undo], 1);
    // The undo button is still down from the key before, and the redo has to work all the same.
    front_end->pending_keys.push_back(key_redo);
    turns(1);
    EXPECT_EQ(entry(1, 5)->red, 6);
}

TEST_F(MainLoopTest, AHeldLevelRepeatsEveryFifteenTicks) {
    start();
    const uint8_t green = entry(0, 5)->green;
    pointer(420, 76, left);
    poll();
    EXPECT_EQ(entry(0, 5)->green, green + 1);
    for (int tick = 1; tick <= 30; ++tick) {
        machine.advance_retraces(1);
        poll();
        // Integer division gives the repeats so far: 0 up to tick 14, 1 from tick 15, 2 at tick
        // 30.
        int expected = green + 1 + tick / 15;
        ASSERT_EQ(entry(0, 5)->green, expected) << "tick " << tick;
    }
}

// With Shift held a level takes its finest step, and a red, green or blue button held down
// repeats it every tick; without Shift the button steps once however long it is held.
TEST_F(MainLoopTest, ShiftHeldOnALevelButtonRepeatsItsFinestStepEveryTick) {
    start();
    click(420, 117);         // selects (1, 5) of the grey ramp, red 5
    pointer(361, 49, left);  // the red button, held
    poll();
    ASSERT_EQ(entry(1, 5)->red, 6);
    for (int tick = 1; tick <= 5; ++tick) {
        machine.advance_retraces(1);
        poll();
    }
    EXPECT_EQ(entry(1, 5)->red, 6) << "without Shift, one step";
    pointer(361, 49);
    poll();
    // The button has to come up again before the second press.
    turns(12);

    front_end->shift = true;
    pointer(361, 49, left);
    poll();
    ASSERT_EQ(entry(1, 5)->red, 7);
    for (int tick = 1; tick <= 5; ++tick) {
        machine.advance_retraces(1);
        poll();
        ASSERT_EQ(entry(1, 5)->red, 7 + tick) << "tick " << tick;
    }
    pointer(361, 49);
    poll();
    // Ticks go on after the release, so a repeat that had not stopped would push red past 12.
    machine.advance_retraces(3);
    turns(3);
    EXPECT_EQ(entry(1, 5)->red, 12) << "released";
    EXPECT_EQ(machine.unknown_port_accesses(), 0u);
}

TEST_F(MainLoopTest, AChangeReachesThePaletteRegistersWithTheRedrawTwoTurnsLater) {
    start();
    auto register_red = [&](int i) { return machine.state().palette.entries[size_t(i)].red; };
    pointer(396, 65, left);  // red of entry 3 in row 0, the current row
    poll();
    ASSERT_EQ(entry(0, 3)->red, 4);
    EXPECT_EQ(register_red(3), 3);
    pointer(396, 65);
    turns(1);
    EXPECT_EQ(register_red(3), 3);
    turns(1);
    EXPECT_EQ(register_red(3), 4);
    EXPECT_EQ(app.palette.resident_palette()[3].red, 4);
}

TEST_F(MainLoopTest, TheLivePaletteGoesBackToTheDriverAtTheEnd) {
    start();
    entry(0, 3) = {1, 2, 3};
    // Leaving without saving still hands the live palette to the driver.
    loop.no_save = true;
    EXPECT_EQ(end_main_loop(app, loop), 0);
    EXPECT_EQ(app.palette.resident_palette()[3], (machine::PaletteEntry{1, 2, 3}));
    EXPECT_EQ(machine.bracket_violations(), 0u);
}

TEST_F(MainLoopTest, AnEmptyLiveCellLeavesTheDriversEntryAtTheEnd) {
    start();
    const machine::PaletteEntry before = app.palette.resident_palette()[3];
    entry(0, 3) = empty_cell;
    // The neighbouring entry shows that the empty cell holds back its own entry and not the rest
    // of the row.
    entry(0, 4) = machine::PaletteEntry{1, 2, 3};
    loop.no_save = true;
    EXPECT_EQ(end_main_loop(app, loop), 0);
    EXPECT_EQ(app.palette.resident_palette()[3], before);
    EXPECT_EQ(app.palette.resident_palette()[4], (machine::PaletteEntry{1, 2, 3}));
}

TEST_F(MainLoopTest, AMissingColourFileIsReportedAndAllRowsAreShown) {
    app.options.color_file = "no such colour file.kcf";
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(start_main_loop(app), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "``no such colour file.kcf'' read error!\a\n");
    EXPECT_EQ(app.palette.row_count, 17);
    int16_t width = 0, height = 0;
    zet::ZetGetGeometry(app.zet, app.editor.main_window, nullptr, nullptr, &width, &height);
    // The height is 57 pixels above the grid plus 14 for each row: 57 + 14 * 17 = 295.
    EXPECT_EQ(width, 196);
    EXPECT_EQ(height, 295);
}

TEST_F(MainLoopTest, ThreeLoadedSetsGiveFourRows) {
    // A KISS/GS file of three palettes of 16 colours at 24 bits.
    std::string file = "KiSS";
    // Built from a list because a string literal would end at its first zero byte. With the four
    // letters before and the twenty zeros after, the header is 32 bytes; the colours follow it.
    file += std::string{'\x10', '\x18', 0, 0, 16, 0, 3, 0};
    file += std::string(20, '\0');
    file += std::string(3 * 16 * 3, '\x80');
    const std::string name = scratch.write("three_sets.kcf", file);
    app.options.color_file = name.c_str();
    ASSERT_EQ(start_main_loop(app), 0);
    EXPECT_EQ(app.palette.row_count, 4);
    int16_t width = 0, height = 0;
    zet::ZetGetGeometry(app.zet, app.editor.main_window, nullptr, nullptr, &width, &height);
    EXPECT_EQ(width, 196);
    EXPECT_EQ(height, 113);
    // Row 0 is the live palette, so row 3 holds the third set. Its 8-bit level 0x80 becomes 8 at
    // four bits.
    EXPECT_EQ(entry(3, 0), (machine::PaletteEntry{8, 8, 8}));
}

TEST_F(MainLoopTest, AMainWindowThatCannotOpenEndsTheLoopAtOnce) {
    // These windows use up the room that the main window would need.
    for (int i = 0; i < 7; ++i) ASSERT_GT(zet::ZetOpenWindow(app.zet, 0, 10, 20, 30, 30, 1), 0);
    app.options.color_file = "no such colour file.kcf";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(start_main_loop(app), -1);
    // The missing colour file can report on the same stream, so the message is searched for and
    // not compared whole.
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("image save error!\a\n"),
              std::string::npos);
}

TEST_F(MainLoopTest, OffTheWindowTheSelectedRowIsShown) {
    start();
    click(384, 117);  // selects (1, 2), a cell of the grey ramp
    pointer(384, 131);
    poll();
    turns(3);
    // A reference, so the check after the second move reads the registers as they are then.
    const auto& hw = machine.state().palette.entries;
    ASSERT_EQ(hw[1], (machine::PaletteEntry{0, 0, 7}));  // row 2, the digital colours
    pointer(100, 390);
    poll();
    EXPECT_EQ(app.editor.current_cell, (Cell{1, 2}));
    turns(3);
    EXPECT_EQ(hw[1], (machine::PaletteEntry{1, 1, 1}));
}

}  // namespace
}  // namespace kolva
