// Opening and closing windows, the stacking array, and putting the screen back.
#include "zet/zet.h"

namespace zet {
namespace {

// Entries are kept without gaps by stack_remove, so the first empty one is the top of the stack.
void stack_push(Zet& z, ZetWindow w) {
    for (size_t i = 0; i < z.stacking.size(); ++i) {
        if (z.stacking[i] != no_window) continue;
        z.stacking[i] = w;
        z.windows[size_t(w)].stacking_position = int8_t(i);
        return;
    }
}

// Closes the gap so that entries and positions still agree. Removing window 3 from 0, 3, 5, 2
// leaves 0, 5, 2, and the positions of 5 and 2 drop from 2 and 3 to 1 and 2. A window already off
// the stack, at -1, is left alone.
void stack_remove(Zet& z, ZetWindow w) {
    Window& win = z.windows[size_t(w)];
    int p = win.stacking_position;
    if (p < 0) return;
    for (int i = p; i + 1 < window_count; ++i) z.stacking[size_t(i)] = z.stacking[size_t(i + 1)];
    z.stacking[window_count - 1] = no_window;
    for (Window& other : z.windows)
        if (other.stacking_position > p) --other.stacking_position;
    win.stacking_position = -1;
}

}  // namespace

ZetWindow win_open2(Zet& z, ZetWindow parent, int16_t x, int16_t y, int16_t width, int16_t height,
                    int16_t save) {
    ZetWindow w = no_window;
    for (int i = 0; i < window_count; ++i) {
        if (z.windows[size_t(i)].kind == window_free) {
            w = ZetWindow(i);
            break;
        }
    }
    // The table is full; nothing has been changed yet.
    if (w == no_window) return no_window;

    Window& win = z.windows[size_t(w)];
    win.kind = window_in_use;
    win.x = x;
    win.y = y;
    win.width = width;
    win.height = height;
    win.frame = 0;
    win.event_mask = 0;
    win.backing = BackingStore{};
    // The save has to happen before the caller draws the window, or the window's own pixels would
    // be kept instead of those beneath it.
    if (save != 0) {
        z.pc98.cursor_hide();
        z.pc98.grcg_off();
        save_area(z.backing(), &win.backing, x, y, width, height);
        z.pc98.cursor_show();
    }
    win.parent = uint8_t(parent);
    stack_push(z, w);
    z.trace("win_open2(%d,%d,%d,%d,%d,%d) -> %d\n", parent, x, y, width, height, save, w);
    return w;
}

ZetWindow ZetOpenWindow(Zet& z, ZetWindow parent, int16_t x, int16_t y, int16_t width,
                        int16_t height, int16_t b, int16_t /*border_color*/,
                        int16_t /*background_color*/) {
    // A child takes its coordinates as given, on the screen and not relative to the parent, and
    // gets no frame, border or saved area.
    if (parent != root_window) return win_open2(z, parent, x, y, width, height, 0);
    // The frame is laid around the client: a client at (100, 100) of 200 by 50 with b 1 gets a
    // frame at (99, 91) of 202 by 60. Only the frame saves the screen, as its area includes the
    // client's.
    ZetWindow frame =
        win_open2(z, root_window, int16_t(x - b), int16_t(y - b - title_bar_height),
                  int16_t(width + 2 * b), int16_t(height + 2 * b + title_bar_height), 1);
    if (frame < 0) return frame;
    z.windows[size_t(frame)].frame = 1;
    draw_frame(z, frame);
    // Opened after the frame so that it lies above it in the stacking order.
    ZetWindow client = win_open2(z, frame, x, y, width, height, 0);
    if (client >= 0) z.windows[size_t(client)].kind = window_client;
    return client;
}

// A plain window (not the client of a frame) is only released: it has no saved area, so its
// pixels stay on the screen until whatever lies under it redraws.
void ZetCloseWindow(Zet& z, ZetWindow w) {
    Window* win = z.window(w);
    if (!win || w == root_window || win->kind == window_free) return;
    ZetWindow frame = win->kind == window_client ? win->parent : root_window;
    // The client goes first, so it is off the stack when win_close2 sends events to the windows
    // above the frame.
    win_close(z, w);
    if (frame != root_window) win_close2(z, frame);
}

// Releases the saved area without putting it back on the screen; win_close2 restores it
// beforehand.
void win_close(Zet& z, ZetWindow w) {
    z.trace("win_close(%d)\n", w);
    Window& win = z.windows[size_t(w)];
    release_area(z.backing(), &win.backing);
    stack_remove(z, w);
    win.kind = window_free;
}

// The order matters. Upper windows come off the screen before this one's pixels are restored, and
// send_rebacking needs the window still on the stack: after win_close its position is -1, and the
// loop there would start at the root.
void win_close2(Zet& z, ZetWindow w) {
    z.trace("win_close2(%d)\n", w);
    hide_upper_windows(z, w);
    send_rebacking(z, w);
    restore_window_area(z, w);
    win_close(z, w);
}

// Goes from the top down because each saved area holds what lay beneath it, lower windows
// included. If B overlaps A from above, restoring A first and B second would bring A's pixels back
// in the overlap.
void hide_upper_windows(Zet& z, ZetWindow w) {
    int p = z.windows[size_t(w)].stacking_position;
    for (int i = window_count - 1; i > p; --i) {
        ZetWindow u = z.stacking[size_t(i)];
        if (u == no_window) continue;
        z.trace("hide_upper_windows %d.\n", i);
        restore_window_area(z, u);
    }
}

bool has_upper_windows(const Zet& z, ZetWindow w) {
    if (w < 0 || w >= window_count) return false;
    int p = z.windows[size_t(w)].stacking_position;
    // A closed window has position -1; without this test the scan would start at entry 0 and find
    // the root.
    if (p < 0) return false;
    for (int i = p + 1; i < window_count; ++i)
        if (z.stacking[size_t(i)] != no_window) return true;
    return false;
}

void restore_window_area(Zet& z, ZetWindow w) {
    Window& win = z.windows[size_t(w)];
    // Clients and other windows opened with `save` 0 stop here; a client's pixels go when its
    // frame's area is restored.
    if (!win.backing.present()) return;
    z.pc98.cursor_hide();
    z.pc98.grcg_off();
    restore_area(z.backing(), &win.backing);
    z.pc98.cursor_show();
}

// Works from the bottom up and queues two events for each window above `w`; nothing is drawn or
// saved here, so the screen changes only once those events are handled.
void send_rebacking(Zet& z, ZetWindow w) {
    int p = z.windows[size_t(w)].stacking_position;
    for (int i = p + 1; i < window_count; ++i) {
        ZetWindow u = z.stacking[size_t(i)];
        if (u == no_window) continue;
        z.trace("send rebacking and redrawing %d\n", u);
        z.queue.put_back(ZetEvent{Rebacking, u, {}});
        z.queue.put_back(expose_event(u, 0, 0, 0, 0));
    }
}

}  // namespace zet
