// Zet, the window system: numbered windows in a stacking order with frames the user can drag,
// backing store for covered areas, an event queue with X's numbers and masks, and drawing
// contexts. All its state lives in one Zet, over one pc98 display.
#pragma once

#include <array>
#include <cstdint>

#include "pc98/display.h"
#include "zet/backing_store.h"
#include "zet/context.h"
#include "zet/event.h"
#include "zet/event_queue.h"
#include "zet/window.h"

namespace zet {

constexpr int16_t no_window = -1;  // an empty stacking entry, and the failure result

// The rectangle a frame drag moves.
struct DragRect {
    int16_t x = 0, y = 0, width = 0, height = 0;
};

struct Zet {
    explicit Zet(pc98::Display& display_layer) : pc98(display_layer) {}
    Zet(const Zet&) = delete;
    Zet& operator=(const Zet&) = delete;

    pc98::Display& pc98;

    // Settings of the application, set before ZetOpen.
    const char* program_name = nullptr;  // for the error reporter
    bool zet_debug = false;              // -D: trace lines on the standard error stream

    std::array<Window, window_count> windows{};
    std::array<int16_t, window_count> stacking{};  // window numbers bottom up, -1 empty
    EventQueue queue;
    std::array<Context, context_count> contexts{};
    ZetDisplay display;
    BackingFile backing_file;

    // The interface colours the frames were last drawn with; -1 until the first refresh.
    pc98::UiColors frame_colors{-1, -1, -1, -1};

    // In ticks; shared by the application's repeats and the frame drag, advanced on every poll.
    int16_t repeat_countdown = 0;

    ZetWindow grab_window = 0;    // window of the last reported ButtonPress, 0 = none
    int16_t last_pointer_x = -1;  // -1: the first poll counts as a move
    int16_t last_pointer_y = -1;

    // The window record of w, or null when w is not a window number.
    Window* window(ZetWindow w) {
        return w >= 0 && w < window_count ? &windows[size_t(w)] : nullptr;
    }
    BackingContext backing() {
        return BackingContext{pc98.machine(), program_name, backing_file, pc98.screen()};
    }
    void trace(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

// --- Start and end -------------------------------------------------------------------------
ZetDisplay* ZetOpen(Zet& z, const char* display_name);
void ZetClose(Zet& z, ZetDisplay* display);
void remove_backing_file(Zet& z);

// --- Windows -------------------------------------------------------------------------------
// A top-level window (parent 0) gets a frame of border b and an 8-row title bar; the result is
// the client's number, or -1. The border and background colours are ignored.
ZetWindow ZetOpenWindow(Zet& z, ZetWindow parent, int16_t x, int16_t y, int16_t width,
                        int16_t height, int16_t b, int16_t border_color = 0,
                        int16_t background_color = 15);
void ZetCloseWindow(Zet& z, ZetWindow w);
// `save` not 0: the screen under the new window is first kept in its backing store, for win_close2.
ZetWindow win_open2(Zet& z, ZetWindow parent, int16_t x, int16_t y, int16_t width, int16_t height,
                    int16_t save);
void win_close(Zet& z, ZetWindow w);
void win_close2(Zet& z, ZetWindow w);  // closes with the screen put back
void hide_upper_windows(Zet& z, ZetWindow w);
void send_rebacking(Zet& z, ZetWindow w);
bool has_upper_windows(const Zet& z, ZetWindow w);
void restore_window_area(Zet& z, ZetWindow w);
void draw_frame(Zet& z, ZetWindow w);
void refresh_frame_colors(Zet& z);

// --- Events --------------------------------------------------------------------------------
void ZetPutBackEvent(Zet& z, const ZetEvent* e);
void ZetQueueExpose(Zet& z, ZetWindow w);
int16_t ZetEventsPending(Zet& z);
void ZetNextEvent(Zet& z, ZetEvent* ev);  // never waits: type 0 when nothing happened
void ZetSetEventMask(Zet& z, ZetWindow w, uint16_t mask);
void wm_event(Zet& z, const ZetEvent* e);
void drag_frame(Zet& z, DragRect* r);
void xor_outline(Zet& z, const DragRect& r);

// --- Drawing contexts and calls (inside draw_begin ... draw_end) ---------------------------
ZetContext ZetNewContext(Zet& z, uint16_t mask, const ZetContextValues* values);
void ZetFreeContext(Zet& z, ZetContext c);
void ZetFillBox(Zet& z, ZetWindow w, ZetContext c, int16_t x, int16_t y, int16_t width,
                int16_t height);
void ZetDrawLine(Zet& z, ZetWindow w, ZetContext c, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Cuts the text to `length` characters in place, then draws it with its top-left at (x, y).
void ZetDrawText(Zet& z, ZetWindow w, ZetContext c, int16_t x, int16_t y, char* text,
                 int16_t length);
void ZetExposeArea(Zet& z, ZetWindow w, int16_t x, int16_t y, int16_t width, int16_t height,
                   int16_t flag);
int ZetGetGeometry(Zet& z, ZetWindow w, int16_t* x, int16_t* y, int16_t* width,
                   int16_t* height);  // screen coordinates
void ZetBell(Zet& z);

}  // namespace zet
