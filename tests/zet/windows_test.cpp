/*
 * Drives the window system on an emulated machine and checks its records, stacking order, event
 * queue, debug trace and screen planes. The first tests open and close the display by hand on a
 * bare Rig; the rest inherit an opened one from ZetTest. Records are handed out lowest number
 * first, with 0 as the root, so the tests name windows by literal numbers: the first top-level
 * window is frame 1 with client 2, the next 3 with 4. A close only queues the repair of the
 * windows above it, so the screen is complete again once drain_queue has worked the queue off.
 */
#include <gtest/gtest.h>

#include <string>

#include "zet/zet.h"
#include "zet_fixture.h"

namespace zet {
namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;
using zet_test::Planes;
using zet_test::Rig;
using zet_test::SamePlanes;
using zet_test::ZetTest;

// Copies the whole stacking array, unused slots included, into a vector that compares directly
// with what stack() builds.
std::vector<int16_t> stacking_of(const Zet& z) {
    return {z.stacking.begin(), z.stacking.end()};
}

// Pads the listed windows with no_window up to window_count, so that a comparison also proves that
// nothing is left in the slots above the top window. For example, stack({0, 1, 2}) is 0, 1, 2 and
// then no_window to the end.
std::vector<int16_t> stack(std::initializer_list<int16_t> bottom_up) {
    std::vector<int16_t> s(bottom_up);
    s.resize(window_count, no_window);
    return s;
}

TEST(ZetOpen, StartsWithTheRootAloneAndTracesTheRevision) {
    Rig rig;
    Zet& z = *rig.z;
    // Set before ZetOpen, since the revision line is traced during the opening itself.
    z.zet_debug = true;
    CaptureStderr();
    ZetDisplay* display = ZetOpen(z, nullptr);
    EXPECT_EQ(GetCapturedStderr(), "* Zet $Revision: 1.12 $ *\n");
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display, &z.display);
    const Window& root = z.windows[0];
    EXPECT_EQ(root.kind, window_in_use);
    EXPECT_EQ(root.x, 0);
    EXPECT_EQ(root.y, 0);
    EXPECT_EQ(root.width, 640);
    EXPECT_EQ(root.height, 400);
    EXPECT_FALSE(root.backing.present());
    EXPECT_EQ(stacking_of(z), stack({0}));
    EXPECT_TRUE(rig.machine->cursor_shown());
    EXPECT_EQ(rig.machine->bracket_violations(), 0u);
    ZetClose(z, display);
}

TEST(ZetClose, WithoutAHandleDoesNothing) {
    Rig rig;
    ZetOpen(*rig.z, nullptr);
    // The log starts after the opening, so any entry in it would come from the close alone.
    rig.machine->set_port_log(true);
    // Function 2 of the mouse driver hides the cursor. The opening may have called it already, so
    // the count is compared with this one and not with zero.
    int hides = rig.machine->mouse_calls(2);
    ZetClose(*rig.z, nullptr);
    EXPECT_TRUE(rig.machine->port_log().empty());
    EXPECT_EQ(rig.machine->mouse_calls(2), hides);
    EXPECT_TRUE(rig.machine->cursor_shown());
}

TEST(ZetClose, HidesTheCursorAndPutsBackTheRetraceVector) {
    Rig rig;
    // Taken before the opening, because ZetOpen replaces the vector and the close has to bring
    // back exactly this value.
    machine::InterruptVector before = rig.machine->dos_get_vector(0x0a);
    ZetDisplay* display = ZetOpen(*rig.z, nullptr);
    EXPECT_NE(rig.machine->dos_get_vector(0x0a), before);
    ZetClose(*rig.z, display);
    EXPECT_EQ(rig.machine->dos_get_vector(0x0a), before);
    EXPECT_FALSE(rig.machine->cursor_shown());
}

TEST(ZetOpen, WithSoftwareTicksLeavesTheRetraceVectorAlone) {
    Rig rig;
    // The divisor must be set before ZetOpen, which is where the vector would be taken over. With
    // it at 8, the vector reads the same before, during and after the session.
    rig.display->tick_timer.state.software_tick_divisor = 8;
    machine::InterruptVector before = rig.machine->dos_get_vector(0x0a);
    ZetDisplay* display = ZetOpen(*rig.z, nullptr);
    EXPECT_EQ(rig.machine->dos_get_vector(0x0a), before);
    ZetClose(*rig.z, display);
    EXPECT_EQ(rig.machine->dos_get_vector(0x0a), before);
}

using Windows = ZetTest;

// A border of 1 puts the frame one pixel outside the client at the left, right and bottom, and
// nine above it. Client (100, 50) of 196 by 100 thus gives x 100 - 1 = 99, y 50 - 9 = 41, width
// 196 + 2 = 198 and height 100 + 9 + 1 = 110. The caller receives the client's number, 2, not the
// frame's.
TEST_F(Windows, FirstTopLevelWindowIsAFrameWithItsClientAbove) {
    z().zet_debug = true;
    CaptureStderr();
    EXPECT_EQ(ZetOpenWindow(z(), 0, 100, 50, 196, 100, 1, 0, 15), 2);
    EXPECT_EQ(GetCapturedStderr(),
              "win_open2(0,99,41,198,110,1) -> 1\n"
              "win_open2(1,100,50,196,100,0) -> 2\n");
    const Window& frame = z().windows[1];
    EXPECT_EQ(frame.kind, window_in_use);
    EXPECT_EQ(frame.frame, 1);
    EXPECT_EQ(frame.parent, 0);
    EXPECT_EQ(frame.x, 99);
    EXPECT_EQ(frame.y, 41);
    EXPECT_EQ(frame.width, 198);
    EXPECT_EQ(frame.height, 110);
    // Only the frame keeps the pixels that the pair covers; the client lies inside it and has no
    // backing of its own.
    EXPECT_TRUE(frame.backing.in_memory());
    const Window& client = z().windows[2];
    EXPECT_EQ(client.kind, window_client);
    EXPECT_EQ(client.frame, 0);
    EXPECT_EQ(client.parent, 1);
    EXPECT_EQ(client.x, 100);
    EXPECT_EQ(client.y, 50);
    EXPECT_EQ(client.width, 196);
    EXPECT_EQ(client.height, 100);
    EXPECT_FALSE(client.backing.present());
    EXPECT_EQ(stacking_of(z()), stack({0, 1, 2}));
    EXPECT_EQ(client.stacking_position, 2);
}

// The root takes one of the 16 records, which leaves 1 to 15. The trace is switched on after they
// are used up, so the empty capture shows that a failed open prints nothing.
TEST_F(Windows, FifteenOpenAndTheSixteenthFailsWithoutATrace) {
    for (int16_t i = 1; i <= 15; ++i) EXPECT_EQ(win_open2(z(), 0, i, i, 10, 10, 0), i);
    z().zet_debug = true;
    CaptureStderr();
    EXPECT_EQ(win_open2(z(), 0, 0, 0, 10, 10, 0), -1);
    EXPECT_EQ(ZetOpenWindow(z(), 0, 100, 50, 196, 100, 1), -1);
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(z().stacking[15], 15);
}

// Fourteen plain windows leave only record 15. The frame takes it, the client then finds none, and
// the caller gets -1 while window 15 remains in use as a frame.
TEST_F(Windows, FrameWithoutRoomForItsClientStaysOpen) {
    for (int16_t i = 1; i <= 14; ++i) win_open2(z(), 0, i, i, 10, 10, 0);
    EXPECT_EQ(ZetOpenWindow(z(), 0, 100, 50, 196, 100, 1), -1);
    EXPECT_EQ(z().windows[15].kind, window_in_use);
    EXPECT_EQ(z().windows[15].frame, 1);
}

TEST_F(Windows, ClosingAClientTakesItsFrameAndLowersTheWindowsAboveByTwo) {
    ZetOpenWindow(z(), 0, 100, 50, 196, 100, 1);
    ZetOpenWindow(z(), 0, 120, 80, 100, 60, 1);
    ZetOpenWindow(z(), 0, 140, 110, 100, 60, 1);
    // Empties the queue so that the eight events checked below come from the close alone, and does
    // so before the trace is on.
    drain_queue();
    z().zet_debug = true;
    CaptureStderr();
    ZetCloseWindow(z(), 2);
    // Closing client 2 also closes frame 1. The hiding runs in falling order, 5 to 2, and the
    // requests to save and redraw in rising order, 3 to 6.
    EXPECT_EQ(GetCapturedStderr(),
              "win_close(2)\n"
              "win_close2(1)\n"
              "hide_upper_windows 5.\n"
              "hide_upper_windows 4.\n"
              "hide_upper_windows 3.\n"
              "hide_upper_windows 2.\n"
              "send rebacking and redrawing 3\n"
              "send rebacking and redrawing 4\n"
              "send rebacking and redrawing 5\n"
              "send rebacking and redrawing 6\n"
              "win_close(1)\n");
    EXPECT_EQ(stacking_of(z()), stack({0, 3, 4, 5, 6}));
    // Two records have left the stack below these windows, so window 3 moves from position 3 to 1
    // and window 6 from 6 to 4.
    for (int16_t w = 3; w <= 6; ++w) EXPECT_EQ(z().windows[size_t(w)].stacking_position, w - 2);
    EXPECT_EQ(z().windows[1].stacking_position, -1);
    EXPECT_EQ(z().windows[2].stacking_position, -1);
    EXPECT_EQ(z().windows[1].kind, window_free);
    EXPECT_EQ(z().windows[2].kind, window_free);
    EXPECT_FALSE(z().windows[1].backing.present());

    // The events are taken straight from the queue, because ZetNextEvent would work off the
    // Rebacking ones itself and they would not be seen here.
    std::vector<ZetEvent> queued;
    while (!z().queue.empty()) queued.push_back(z().queue.take_head());
    ASSERT_EQ(queued.size(), 8u);
    // Each window has two neighbouring entries, its Rebacking before its Expose: with i = 1,
    // entries 2 and 3 belong to window 4. In the other order a window would be drawn first and
    // then saved as its own background.
    for (size_t i = 0; i < 4; ++i) {
        ZetWindow u = ZetWindow(3 + i);
        EXPECT_EQ(queued[2 * i].type, Rebacking);
        EXPECT_EQ(queued[2 * i].window, u);
        EXPECT_EQ(queued[2 * i + 1].type, Expose);
        EXPECT_EQ(queued[2 * i + 1].window, u);
        EXPECT_EQ(queued[2 * i + 1].word, (std::array<int16_t, 4>{0, 0, 0, 0}));
    }
}

// Of the eight queued events only the Exposes of clients 4 and 6 reach the caller; frames 3 and 5
// are saved and drawn inside the window system. drain_queue paints client 4 before it takes the
// next event, so frame 5 saves an area where everything below it is already complete.
TEST_F(Windows, TheWindowsAboveSaveAndRedrawBottomUpFromTheQueue) {
    ZetOpenWindow(z(), 0, 100, 50, 196, 100, 1);
    ZetOpenWindow(z(), 0, 120, 80, 100, 60, 1);
    ZetOpenWindow(z(), 0, 140, 110, 100, 60, 1);
    ZetCloseWindow(z(), 2);
    z().zet_debug = true;
    CaptureStderr();
    std::vector<ZetEvent> events = drain_queue();
    EXPECT_EQ(GetCapturedStderr(),
              "backingstore save area 3.\n"
              "wm_event: window 3\n"
              "backingstore save area 5.\n"
              "wm_event: window 5\n");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].window, 4);
    EXPECT_EQ(events[1].window, 6);
}

TEST_F(Windows, ClosingWhatIsNoWindowDoesNothing) {
    ZetOpenWindow(z(), 0, 100, 50, 196, 100, 1);
    Planes before = rig.planes();
    // The numbers cover a negative one, the root, a free record, the first number past the table
    // and one far beyond it.
    for (ZetWindow w : {-1, 0, 7, 16, 99}) ZetCloseWindow(z(), w);
    EXPECT_EQ(stacking_of(z()), stack({0, 1, 2}));
    EXPECT_EQ(z().windows[0].kind, window_in_use);
    EXPECT_TRUE(SamePlanes(before, rig.planes()));
}

TEST_F(Windows, AReusedFrameRecordIsAPlainWindowWithNoMask) {
    ZetOpenWindow(z(), 0, 100, 50, 196, 100, 1);
    // Gives frame 1 a mask, so that a record reused without being cleared would show up below.
    ZetSetEventMask(z(), 1, ButtonPressMask | ButtonReleaseMask | PointerMotionMask | ExposureMask);
    ZetOpenWindow(z(), 0, 300, 60, 100, 100, 1);
    ZetCloseWindow(z(), 2);
    drain_queue();
    // The parent is client 4, not the root, so the new window gets no frame. It lands in record 1,
    // the lowest one freed by closing client 2.
    EXPECT_EQ(ZetOpenWindow(z(), 4, 10, 10, 20, 20, 1), 1);
    const Window& reused = z().windows[1];
    EXPECT_EQ(reused.frame, 0);
    EXPECT_EQ(reused.event_mask, 0);
    EXPECT_EQ(reused.kind, window_in_use);
    EXPECT_EQ(reused.parent, 4);
    EXPECT_FALSE(reused.backing.present());
}

// A window inside a client has no backing, so closing it restores nothing and queues nothing: the
// planes stay byte for byte the same.
TEST_F(Windows, APlainWindowIsReleasedAndItsPixelsStay) {
    ZetWindow w = ZetOpenWindow(z(), 0, 100, 50, 196, 100, 1);
    ZetWindow plain = ZetOpenWindow(z(), w, 10, 10, 40, 40, 1);
    EXPECT_EQ(z().windows[size_t(plain)].kind, window_in_use);
    zet_test::paint_client(z(), plain);
    Planes before = rig.planes();
    ZetCloseWindow(z(), plain);
    EXPECT_EQ(z().windows[size_t(plain)].kind, window_free);
    EXPECT_EQ(z().windows[size_t(w)].kind, window_client);
    EXPECT_TRUE(z().queue.empty());
    EXPECT_TRUE(SamePlanes(before, rig.planes()));
}

TEST_F(Windows, FrameColoursAreRedrawnFirstTimeAndAfterEveryChange) {
    ZetOpenWindow(z(), 0, 100, 50, 196, 100, 1);
    // Draws colour 3 over the frame's top edge, row 41 from x 99 to 296. A later refresh either
    // replaces it or leaves it, which tells whether the frame was redrawn.
    auto scribble_top_edge = [&] {
        rig.display->draw_begin();
        rig.display->hline(99, 41, 198, 3);
        rig.display->draw_end();
    };
    scribble_top_edge();
    refresh_frame_colors(z());
    EXPECT_EQ(zet_test::pixel(rig.planes(), 150, 41), 15) << "first refresh draws";
    scribble_top_edge();
    refresh_frame_colors(z());
    EXPECT_EQ(zet_test::pixel(rig.planes(), 150, 41), 3) << "nothing changed";
    // This index is not the one the edge is drawn in, yet its change redraws the whole frame, so
    // the edge goes from 3 back to 15.
    rig.display->colors.window_color2_index = 9;
    refresh_frame_colors(z());
    EXPECT_EQ(zet_test::pixel(rig.planes(), 150, 41), 15) << "any colour change redraws";
    // The edge takes its colour from this index, so it comes out as 12.
    rig.display->colors.font_color2_index = 12;
    scribble_top_edge();
    refresh_frame_colors(z());
    EXPECT_EQ(zet_test::pixel(rig.planes(), 150, 41), 12);
}

// A frame peeled off and still to save its area again is left to the Expose queued after that
// request: drawn at once in the new colours, it would be saved as what lies under it.
TEST_F(Windows, NewColoursLeaveAFrameWaitingToSaveAgainToItsExpose) {
    ZetWindow lower = ZetOpenWindow(z(), 0, 100, 50, 196, 100, 1);
    ZetOpenWindow(z(), 0, 150, 80, 100, 60, 1);
    // Uses up the first refresh, which draws in any case, so that the later one is caused by the
    // colour change alone.
    refresh_frame_colors(z());
    drain_queue();
    EXPECT_TRUE(has_upper_windows(z(), lower));
    EXPECT_FALSE(has_upper_windows(z(), 4));
    // Taking off frame 3 uncovers the lower window, and the copy made next records what frame 3
    // has to save.
    hide_upper_windows(z(), lower);
    const Planes peeled = rig.planes();
    send_rebacking(z(), lower);
    EXPECT_TRUE(z().queue.holds(Rebacking, 3));
    EXPECT_FALSE(z().queue.holds(Rebacking, 1));

    rig.display->colors.font_color2_index = 12;
    refresh_frame_colors(z());
    const Planes refreshed = rig.planes();
    EXPECT_EQ(zet_test::pixel(refreshed, 150, 41), 12) << "the lower frame is redrawn";
    // Pixel (200, 71) lies on the top edge of frame 3: client (150, 80) of 100 by 60 has its frame
    // at (149, 71), 102 pixels wide.
    EXPECT_EQ(zet_test::pixel(refreshed, 200, 71), zet_test::pixel(peeled, 200, 71))
        << "the peeled frame is not";
    drain_queue();
    EXPECT_EQ(zet_test::pixel(rig.planes(), 200, 71), 12) << "its Expose draws it";
    ZetCloseWindow(z(), 4);
    drain_queue();
    const Planes closed = rig.planes();
    // The loop covers the full edge, x 149 to 250. Had the frame been drawn before its area was
    // saved, colour 12 would come back here.
    for (int x = 149; x < 251; ++x)  // its saved area holds the lower window, not its own edge
        ASSERT_EQ(zet_test::pixel(closed, x, 71), zet_test::pixel(peeled, x, 71)) << "x " << x;
}

}  // namespace
}  // namespace zet
