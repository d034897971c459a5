// ZetNextEvent: the queue first, then one reading of the pointer made into a button or motion
// event for the window under the pointer.
#include "zet/zet.h"

namespace zet {
namespace {

// Carries out a Rebacking request: the window saves the screen at its current place.
void save_again(Zet& z, ZetWindow u) {
    // send_rebacking asks every window above, clients too, but a window opened without a saved
    // area has nothing to save and is skipped here.
    Window* win = z.window(u);
    if (!win || !win->backing.present()) return;
    // save_area copies what is on the screen, so a visible cursor would be stored with the area
    // and come back at the next restore.
    z.pc98.cursor_hide();
    z.pc98.grcg_off();
    z.trace("backingstore save area %d.\n", u);
    save_area(z.backing(), &win->backing, win->x, win->y, win->width, win->height);
    z.pc98.cursor_show();
}

bool is_frame(Zet& z, ZetWindow w) {
    const Window* win = z.window(w);
    return win && win->frame;
}

ZetWindow window_under(const Zet& z, int16_t px, int16_t py) {
    // Searches from the top down. A client is stacked after its frame, so it wins inside, and the
    // frame is found only on its border and title bar.
    for (int i = window_count - 1; i >= 0; --i) {
        ZetWindow w = z.stacking[size_t(i)];
        if (w == no_window) continue;
        const Window& win = z.windows[size_t(w)];
        if (win.kind != window_free && win.contains(px, py)) return w;
    }
    return root_window;
}

// A left press on a frame: the outline follows the pointer until the button goes up, then the
// frame moves there through the queue.
void move_frame(Zet& z, ZetWindow w, ZetEvent* ev) {
    // The queue is empty when this runs, so the two requests are handled in the order given: the
    // frame saves the screen at its new place, then wm_event draws it there and queues the windows
    // above. Were it drawn first, it would be saved as its own background.
    Window& frame = z.windows[size_t(w)];
    DragRect r{frame.x, frame.y, frame.width, frame.height};
    drag_frame(z, &r);
    // The windows above come off first, because their saved areas may hold pixels of this frame.
    hide_upper_windows(z, w);
    restore_window_area(z, w);
    // The request carries no position; save_again reads the record later, when x and y below are
    // already the new ones.
    z.queue.put_back(ZetEvent{Rebacking, w, {}});
    frame.x = r.x;
    frame.y = r.y;
    z.queue.put_back(configure_event(w, r.x, r.y));
    ZetNextEvent(z, ev);
}

// Takes the queue's events in order. Rebacking requests and the frames' events are the window
// system's own and are carried out here; the first other event goes to `ev`. False when the
// queue runs empty before one.
bool take_queued(Zet& z, ZetEvent* ev) {
    while (!z.queue.empty()) {
        const ZetEvent& head = z.queue.peek_head();
        if (head.type == Rebacking) {
            ZetWindow u = head.window;
            save_again(z, u);
            z.queue.take_head();
        } else if (!is_frame(z, head.window)) {
            *ev = z.queue.take_head();
            return true;
        } else {
            ZetEvent e = z.queue.take_head();
            wm_event(z, &e);
        }
    }
    return false;
}

// Reads the tick and the pointer once: true when the pointer moved since the last reading.
bool poll_pointer(Zet& z) {
    pc98::Display& d = z.pc98;
    d.tick_timer.poll_tick(&z.repeat_countdown);
    d.pointer_poll();
    const pc98::PointerState& p = d.pointer;
    const bool moved = p.pointer_x != z.last_pointer_x || p.pointer_y != z.last_pointer_y;
    if (moved) {
        z.last_pointer_x = p.pointer_x;
        z.last_pointer_y = p.pointer_y;
    }
    return moved;
}

// A button going up after a press goes to the window that took the press, if it asks for
// releases; otherwise the grab ends.
bool grabbed_release(Zet& z, const pc98::PointerState& p, ZetEvent* ev) {
    if (z.grab_window == 0 || !(p.left_released || p.right_released)) return false;
    const Window* grab = z.window(z.grab_window);
    if (grab && (grab->event_mask & ButtonReleaseMask)) {
        ev->type = ButtonRelease;
        ev->window = z.grab_window;
        ev->detail() = p.right_released ? 2 : 1;
        return true;
    }
    z.grab_window = 0;
    return false;
}

// The motion or press of the pointer over window w, as the window's mask asks; a press grabs
// the pointer for the window.
void pointer_event(Zet& z, const pc98::PointerState& p, bool moved, ZetWindow w, ZetEvent* ev) {
    const Window& win = z.windows[size_t(w)];
    const bool button_down = p.left_button || p.right_button;
    if (moved && ((win.event_mask & PointerMotionMask) ||
                  ((win.event_mask & ButtonMotionMask) && button_down))) {
        ev->type = MotionNotify;
        ev->detail() = p.right_button ? 2 : p.left_button ? 1 : 0;
    }
    if ((p.left_pressed || p.right_pressed) && (win.event_mask & ButtonPressMask)) {
        ev->type = ButtonPress;
        z.grab_window = w;
        ev->detail() = p.left_pressed ? 1 : 2;
    }
}

}  // namespace

void ZetPutBackEvent(Zet& z, const ZetEvent* e) {
    z.queue.put_back(*e);
}

void ZetQueueExpose(Zet& z, ZetWindow w) {
    z.queue.put_back(expose_event(w, 0, 0, 0, 0));
}

// Counts Rebacking requests and events of frames too, which ZetNextEvent handles itself, so a
// count above 0 does not promise an event for the application.
int16_t ZetEventsPending(Zet& z) {
    return z.queue.pending();
}

void ZetSetEventMask(Zet& z, ZetWindow w, uint16_t mask) {
    if (Window* win = z.window(w)) win->event_mask = mask;
}

void ZetNextEvent(Zet& z, ZetEvent* ev) {
    refresh_frame_colors(z);
    if (take_queued(z, ev)) return;

    const bool moved = poll_pointer(z);
    const pc98::PointerState& p = z.pc98.pointer;
    ev->type = NoEvent;
    ZetWindow w = window_under(z, p.pointer_x, p.pointer_y);
    const Window& win = z.windows[size_t(w)];
    if (p.left_pressed && win.frame) {
        move_frame(z, w, ev);
        return;
    }
    ev->window = w;
    ev->x() = int16_t(p.pointer_x - win.x);
    ev->y() = int16_t(p.pointer_y - win.y);
    if (grabbed_release(z, p, ev)) return;
    pointer_event(z, p, moved, w, ev);
    if (ev->type != NoEvent && ev->type != MotionNotify)
        z.trace("ZetNextEvent window %d type %d.\n", ev->window, ev->type);
}

}  // namespace zet
