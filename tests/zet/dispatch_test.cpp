/*
 * Drives the event loop with scripted pointer readings and checks which event comes out, for which
 * window and with which coordinates. Queued events are handed out before the pointer is read;
 * after that a reading becomes motion, press or release according to the window's mask and the
 * grab. Events for a frame are handled inside the loop, and a press on a title bar runs a whole
 * drag within one ZetNextEvent call. The drag tests then compare the screen with one built afresh
 * on a second machine.
 */
#include <gtest/gtest.h>

#include "zet/zet.h"
#include "zet_fixture.h"

namespace zet {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;
using zet_test::Geometry;
using zet_test::Planes;
using zet_test::SamePlanes;
using zet_test::ZetTest;

constexpr uint8_t left = 1, right = 2, both = 3;

// Window A: frame 1 at (99, 41) 198 x 110, client 2 at (100, 50). Window B: frame 3 at
// (349, 41), client 4 at (350, 50) 100 x 100.
class Dispatch : public ZetTest {
  protected:
    void SetUp() override {
        ZetTest::SetUp();
        a = ZetOpenWindow(z(), 0, 100, 50, 196, 100, 1);
        b = ZetOpenWindow(z(), 0, 350, 50, 100, 100, 1);
        // Each open takes two numbers, the frame's and then the client's. The tests use these
        // numbers directly, so a change here would make them address the wrong windows.
        ASSERT_EQ(a, 2);
        ASSERT_EQ(b, 4);
        // The first reading counts as a move: take it before each test.
        rig.next_event_at(0, 0);
    }
    ZetEvent at(int x, int y, uint8_t buttons = 0) { return rig.next_event_at(x, y, buttons); }

    ZetWindow a = 0, b = 0;
};

void expect_event(const ZetEvent& ev, int16_t type, ZetWindow w, int16_t detail, int16_t x,
                  int16_t y) {
    EXPECT_EQ(ev.type, type);
    EXPECT_EQ(ev.window, w);
    EXPECT_EQ(ev.detail(), detail);
    EXPECT_EQ(ev.x(), x);
    EXPECT_EQ(ev.y(), y);
}

TEST_F(Dispatch, NothingHappenedStillNamesTheWindowUnderThePointer) {
    rig.pointer_script({{110, 60, 0}});
    ZetEvent ev;
    // An event of type NoEvent still gets its window and coordinates, but the detail is left
    // alone, so the 77 must survive all three calls. Over the frame, (120, 45) becomes (120 - 99,
    // 45 - 41) = (21, 4).
    ev.detail() = 77;
    ZetNextEvent(z(), &ev);
    expect_event(ev, NoEvent, a, 77, 10, 10);
    rig.pointer_script({{120, 45, 0}});
    ZetNextEvent(z(), &ev);
    expect_event(ev, NoEvent, 1, 77, 21, 4);
    rig.pointer_script({{5, 399, 0}});
    ZetNextEvent(z(), &ev);
    expect_event(ev, NoEvent, root_window, 77, 5, 399);
}

TEST(FirstPoll, CountsAsAMove) {
    zet_test::Rig rig;
    ZetOpen(*rig.z, nullptr);
    ZetSetEventMask(*rig.z, 0, PointerMotionMask);
    expect_event(rig.next_event_at(320, 200), MotionNotify, root_window, 0, 320, 200);
    EXPECT_EQ(rig.next_event_at(320, 200).type, NoEvent);
    expect_event(rig.next_event_at(0, 0), MotionNotify, root_window, 0, 0, 0);
}

TEST_F(Dispatch, MotionFollowsTheMasksAndNamesTheButtonsRightFirst) {
    struct Case {
        uint16_t mask;
        uint8_t buttons;
        int16_t type;
        int16_t detail;
    };
    // PointerMotionMask reports a move with or without buttons, ButtonMotionMask only while one is
    // held. With both held the detail is 2, the right one.
    const Case cases[] = {
        {0, left, NoEvent, 0},
        {PointerMotionMask, 0, MotionNotify, 0},
        {ButtonMotionMask, 0, NoEvent, 0},
        {ButtonMotionMask, left, MotionNotify, 1},
        {ButtonMotionMask, right, MotionNotify, 2},
        {ButtonMotionMask, both, MotionNotify, 2},
        {PointerMotionMask, left, MotionNotify, 1},
    };
    int step = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(step);
        ZetSetEventMask(z(), a, c.mask);
        at(110, 60, c.buttons);  // the buttons go down without a move
        ZetEvent ev = at(111 + step, 61, c.buttons);
        EXPECT_EQ(ev.type, c.type);
        if (c.type == MotionNotify) expect_event(ev, MotionNotify, a, c.detail, 11 + step, 11);
        // Lets go of the buttons away from the window, so the next case starts with none held.
        at(0, 0);
        ++step;
    }
}

TEST_F(Dispatch, PressGrabsAndTheReleaseGoesToTheGrabWindow) {
    ZetSetEventMask(z(), a, ButtonPressMask | ButtonReleaseMask);
    ZetSetEventMask(z(), b, ButtonPressMask | ButtonReleaseMask);
    expect_event(at(110, 60, left), ButtonPress, a, 1, 10, 10);
    EXPECT_EQ(z().grab_window, a);
    EXPECT_EQ(at(400, 70, left).type, NoEvent);
    // The release goes to A, which holds the grab, but its coordinates belong to the window under
    // the pointer: B's client starts at (350, 50), so (400, 70) gives (50, 20).
    expect_event(at(400, 70), ButtonRelease, a, 1, 50, 20);

    expect_event(at(120, 70, right), ButtonPress, a, 2, 20, 20);
    expect_event(at(130, 75), ButtonRelease, a, 2, 30, 25);
}

TEST_F(Dispatch, BothButtonsTogether) {
    ZetSetEventMask(z(), a, ButtonPressMask | ButtonReleaseMask);
    // One event carries one button: the press names the left, the release the right.
    expect_event(at(110, 60, both), ButtonPress, a, 1, 10, 10);
    expect_event(at(110, 60), ButtonRelease, a, 2, 10, 10);
}

TEST_F(Dispatch, APressThatIsNotSelectedLeavesTheGrab) {
    ZetSetEventMask(z(), a, ButtonPressMask | ButtonReleaseMask);
    at(110, 60, left);
    at(110, 60);
    // A release does not clear the grab. B selects nothing, so the press over it leaves A in
    // place, and the following release is reported to A although the press was not.
    EXPECT_EQ(z().grab_window, a);
    EXPECT_EQ(at(400, 70, left).type, NoEvent);
    EXPECT_EQ(z().grab_window, a);
    expect_event(at(400, 70), ButtonRelease, a, 1, 50, 20);
}

TEST_F(Dispatch, AGrabWindowThatTakesNoReleaseIsDropped) {
    ZetSetEventMask(z(), a, ButtonPressMask);
    EXPECT_EQ(at(110, 60, left).type, ButtonPress);
    EXPECT_EQ(at(110, 60).type, NoEvent);
    EXPECT_EQ(z().grab_window, 0);
}

TEST_F(Dispatch, APressOnTheRootNeverLeadsToARelease) {
    // The root is window 0, the same value that stands for no grab, so a press there is reported
    // but leaves no window to receive the release.
    ZetSetEventMask(z(), root_window, ButtonPressMask | ButtonReleaseMask | ButtonMotionMask);
    expect_event(at(600, 300, left), ButtonPress, root_window, 1, 600, 300);
    EXPECT_EQ(at(600, 300).type, NoEvent);
}

TEST_F(Dispatch, QueuedEventsComeFirstWhateverTheMask) {
    ZetSetEventMask(z(), a, ButtonPressMask);
    ZetEvent mine = expose_event(a, 3, 4, 5, 6);
    // Putting an event back adds it at the end of the queue, so the three come out in the order
    // they went in.
    ZetPutBackEvent(z(), &mine);
    ZetQueueExpose(z(), b);
    ZetEvent third = expose_event(a, 0, 0, 0, 0);
    ZetPutBackEvent(z(), &third);
    ZetEvent ev;
    rig.pointer_script({{110, 60, left}});
    int readings = rig.pointer->readings;
    ZetNextEvent(z(), &ev);
    EXPECT_EQ(ZetEventsPending(z()), 2);
    EXPECT_EQ(ev.type, Expose);
    EXPECT_EQ(ev.window, a);
    EXPECT_EQ(ev.word, (std::array<int16_t, 4>{3, 4, 5, 6}));
    ZetNextEvent(z(), &ev);
    expect_event(ev, Expose, b, 0, 0, 0);
    ZetNextEvent(z(), &ev);
    EXPECT_EQ(ev.type, Expose);
    EXPECT_EQ(rig.pointer->readings, readings) << "the pointer waits for the queue";
    ZetNextEvent(z(), &ev);
    EXPECT_EQ(ev.type, ButtonPress);
}

TEST_F(Dispatch, FrameEventsGoToTheWindowManager) {
    rig.display->draw_begin();
    rig.display->fill_box(99, 41, 198, 9, 3);  // over the title bar
    rig.display->draw_end();
    z().zet_debug = true;
    ZetQueueExpose(z(), 1);
    ZetEvent unsupported{ButtonPress, 1, {1, 0, 0, 0}};
    ZetPutBackEvent(z(), &unsupported);
    ZetEvent rebacking{Rebacking, a, {}};
    ZetPutBackEvent(z(), &rebacking);
    CaptureStderr();
    ZetEvent ev = at(0, 0);
    // The expose and the press are traced as they reach the window manager, and the press is then
    // refused. The Rebacking event for the client is also consumed, without a trace, so the call
    // ends with NoEvent.
    EXPECT_EQ(GetCapturedStderr(),
              "wm_event: window 1\n"
              "wm_event: window 1\n"
              "Zet error: wm_event : not supported event!\n");
    EXPECT_EQ(ev.type, NoEvent);
    Planes now = rig.planes();
    EXPECT_EQ(zet_test::pixel(now, 150, 41), 15) << "the top edge";
    EXPECT_EQ(zet_test::pixel(now, 151, 42), 7) << "a dot of the title bar";
    // Redrawing the title bar sets only its dots and leaves the pixels between them, so the colour
    // 3 painted earlier still shows here.
    EXPECT_EQ(zet_test::pixel(now, 150, 42), 3) << "beside it";
}

TEST_F(Dispatch, TracesReportedEventsButNotMotion) {
    ZetSetEventMask(z(), a, ButtonPressMask | ButtonReleaseMask | PointerMotionMask);
    z().zet_debug = true;
    CaptureStderr();
    at(110, 60);
    at(110, 60, left);
    at(111, 60);
    // Three readings give a move, a press and a move; only the press, type 4, is written out.
    EXPECT_EQ(GetCapturedStderr(), "ZetNextEvent window 2 type 4.\n");
}

TEST_F(Dispatch, EventsPendingCountsWhatIsLeft) {
    for (int i = 0; i < 3; ++i) ZetQueueExpose(z(), a);
    EXPECT_EQ(at(0, 0).type, Expose);
    EXPECT_EQ(ZetEventsPending(z()), 2);
}

// The drag of frame 1 by its title bar: grabbed at (150, 45), 51 and 4 pixels from its corner.
class Drag : public Dispatch {
  protected:
    // The first call uses up the whole path, as the loop keeps reading the pointer until the
    // button is released. What the drag left in the queue is collected after it.
    std::vector<ZetEvent> drag(std::initializer_list<machine::PointerSample> path) {
        rig.pointer_script(path);
        std::vector<ZetEvent> events;
        ZetEvent ev;
        ZetNextEvent(z(), &ev);
        events.push_back(ev);
        std::vector<ZetEvent> rest = drain_queue();
        events.insert(events.end(), rest.begin(), rest.end());
        return events;
    }
};

TEST_F(Drag, StopsAtTheScreenEdgeAndMovesTheClientAlong) {
    drain_queue();
    ZetQueueExpose(z(), a);
    ZetQueueExpose(z(), b);
    drain_queue();
    // The frame keeps its distance from the grab point: (639, 399) would put it at (588, 395),
    // which is held back to (442, 290). The client lies 1 right and 9 below, at (443, 299).
    std::vector<ZetEvent> events = drag(
        {{150, 45, left}, {300, 100, left}, {700, 600, left}, {639, 399, left}, {639, 399, 0}});
    ASSERT_GE(events.size(), 2u);
    // ConfigureNotify carries the client's new x and y in its first two words, which expect_event
    // takes as detail and x.
    expect_event(events[0], ConfigureNotify, a, 443, 299, 0);
    EXPECT_EQ(events[1].type, Expose);
    EXPECT_EQ(events[1].window, a);
    const Window& frame = z().windows[1];
    EXPECT_EQ(frame.x, 442) << "640 - 198";
    EXPECT_EQ(frame.y, 290) << "400 - 110";
    EXPECT_EQ(z().windows[size_t(a)].x, 443);
    EXPECT_EQ(z().windows[size_t(a)].y, 299);
    EXPECT_EQ(rig.display->graphics.pattern, pc98::solid_pattern.data());

    // B lay above A: it is saved and redrawn after A, so it shows whole.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2].type, Expose);
    EXPECT_EQ(events[2].window, b);

    // The screen is what opening B, then A at its new place, over the picture gives.
    zet_test::Rig reference;
    reference.paint_picture();
    ZetOpen(*reference.z, nullptr);
    // At A's new place the two frames do not overlap, so the order of opening does not affect the
    // picture.
    for (Geometry g : {Geometry{350, 50, 100, 100}, Geometry{443, 299, 196, 100}}) {
        ZetWindow w = ZetOpenWindow(*reference.z, 0, g.x, g.y, g.width, g.height, 1);
        zet_test::paint_client(*reference.z, w);
    }
    EXPECT_TRUE(SamePlanes(reference.planes(), rig.planes()));
}

TEST_F(Drag, AClickOnTheTitleBarRedrawsTheWindowsAbove) {
    std::vector<ZetEvent> events = drag({{150, 45, left}, {150, 45, 0}});
    ASSERT_EQ(events.size(), 3u);
    // A drag that ends where it began still reports the position and redraws.
    expect_event(events[0], ConfigureNotify, a, 100, 50, 0);
    EXPECT_EQ(events[1].window, a);
    EXPECT_EQ(events[1].type, Expose);
    EXPECT_EQ(events[2].window, b);
    EXPECT_EQ(events[2].type, Expose);
}

TEST_F(Drag, TheOutlineMarchesEveryTenTicksWhileThePointerRests) {
    rig.display->tick_timer.state.software_tick_divisor = 1;  // a tick a poll
    Planes bare = rig.planes();
    // Each row has 80 bytes, so byte 20 covers columns 160 to 167, well inside the frame's 99 to
    // 296.
    const size_t top_edge_byte = 41 * 80 + 20;  // a middle byte of the outline's top row
    std::vector<uint8_t> outline;               // the outline's bits there at each reading
    rig.pointer->on_reading = [&] {
        // The XOR with the screen before the drag leaves only the bits the outline changed.
        outline.push_back(uint8_t(rig.planes()[0][top_edge_byte] ^ bare[0][top_edge_byte]));
    };
    std::vector<machine::PointerSample> held(32, {150, 45, left});
    held.push_back({150, 45, 0});
    rig.pointer->samples.assign(held.begin(), held.end());
    ZetEvent ev;
    ZetNextEvent(z(), &ev);
    // The callback refers to local variables of this test, while the pointer belongs to the
    // fixture and outlives them.
    rig.pointer->on_reading = nullptr;

    // Row 41 takes byte 1 of the stripe window at the phase: 0, then 7, 6, 5, 4 every ten ticks.
    std::vector<uint8_t> expected{0x00, pc98::stripe_pattern[1]};
    // Row 41 is row 1 of an eight-row pattern, so phase 7 reads byte 8. The list holds 2 + 4 * 10
    // = 42 entries and is cut to the 33 readings: one without an outline, one at phase 0, ten each
    // at 7, 6 and 5, and one at 4.
    for (int phase : {7, 6, 5, 4})
        expected.insert(expected.end(), 10, pc98::stripe_pattern[size_t(phase + 1)]);
    ASSERT_EQ(outline.size(), held.size());
    expected.resize(outline.size());
    EXPECT_EQ(outline, expected);
    EXPECT_EQ(ev.type, ConfigureNotify);
}

TEST_F(Drag, ClosingAfterwardsLeavesThePicture) {
    drag({{150, 45, left}, {160, 47, left}, {170, 47, left}, {200, 90, left}, {200, 90, 0}});
    // The grab point is 51 right of and 4 below the corner: 200 - 51 = 149 and 90 - 4 = 86.
    EXPECT_EQ(z().windows[1].x, 149);
    EXPECT_EQ(z().windows[1].y, 86);
    ZetCloseWindow(z(), b);
    ZetCloseWindow(z(), a);
    zet_test::Rig picture;
    picture.paint_picture();
    EXPECT_TRUE(SamePlanes(picture.planes(), rig.planes()));
}

}  // namespace
}  // namespace zet
