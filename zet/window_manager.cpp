// The window manager: the frame drag with its marching outline, and the queued events of
// frames.
#include <cstdio>

#include "zet/zet.h"

namespace zet {
namespace {

constexpr int16_t outline_step_ticks = 10;  // the stripes shift one step this often

const uint8_t* stripe(int phase) {
    return pc98::stripe_pattern.data() + phase;
}

// The upper limit is applied last, so a negative `high`, from a rectangle larger than the screen,
// is returned as it is.
int16_t clamp_to(int16_t v, int16_t high) {
    if (v < 0) v = 0;
    if (v > high) v = high;
    return v;
}

}  // namespace

// Drawing is by XOR, so a second call with the same rectangle and pattern takes the outline off
// again; drag_frame relies on this.
void xor_outline(Zet& z, const DragRect& r) {
    pc98::Display& d = z.pc98;
    d.cursor_hide();
    d.grcg_off();
    d.xor_hline(r.x, r.y, r.width);
    // The sides leave out the top and bottom rows, since a corner pixel XORed twice would vanish.
    // For height 10 they cover y + 1 to y + 8, between the lines at y and y + 9.
    int16_t side = int16_t(r.height - 2);
    if (side > 0) {
        d.xor_vline(r.x, int16_t(r.y + 1), side);
        d.xor_vline(int16_t(r.x + r.width - 1), int16_t(r.y + 1), side);
    }
    d.xor_hline(r.x, int16_t(r.y + r.height - 1), r.width);
    d.cursor_show();
}

// Only the outline moves here: the result is left in `r`, and the window records are not touched.
void drag_frame(Zet& z, DragRect* r) {
    pc98::Display& d = z.pc98;
    int16_t& countdown = z.repeat_countdown;
    const pc98::PointerState& p = d.pointer;
    int phase = 0;
    // This is the shared counter, so ticks left over from a repeat in the application are dropped.
    countdown = 0;
    // Keeps the grabbed point under the pointer: grabbed at 120 with the frame at 100, ox is 20,
    // and a pointer at 150 puts the frame at 130.
    int16_t ox = int16_t(p.pointer_x - r->x);
    int16_t oy = int16_t(p.pointer_y - r->y);
    d.set_pattern(stripe(phase));
    xor_outline(z, *r);
    while (p.left_button) {
        d.tick_timer.poll_tick(&countdown);
        d.pointer_poll();
        int16_t nx = clamp_to(int16_t(p.pointer_x - ox), int16_t(machine::screen_width - r->width));
        int16_t ny =
            clamp_to(int16_t(p.pointer_y - oy), int16_t(machine::screen_height - r->height));
        // Redraws only for a move or a due stripe step; otherwise the outline would be erased and
        // drawn on every pass.
        if (countdown != 0 && nx == r->x && ny == r->y) continue;
        if (countdown == 0) {
            // Adding 7 modulo 8 steps back by one, 0, 7, 6 and so on, and keeps the offset into
            // the pattern between 0 and 7.
            phase = (phase + 7) % 8;
            countdown = outline_step_ticks;
        }
        // The erase must come before the pattern and the position change, as XOR removes only
        // exactly what was drawn.
        xor_outline(z, *r);
        d.set_pattern(stripe(phase));
        r->x = nx;
        r->y = ny;
        xor_outline(z, *r);
    }
    // Takes off the last outline while its pattern is still set; `r` keeps the final position.
    xor_outline(z, *r);
    d.set_pattern(nullptr);
}

void wm_event(Zet& z, const ZetEvent* e) {
    z.trace("wm_event: window %d\n", e->window);
    switch (e->type) {
        case Expose:
            draw_frame(z, e->window);
            break;
        case ConfigureNotify: {
            draw_frame(z, e->window);
            // Inside the border and below the title bar: the frames of the application all
            // have border width 1.
            constexpr int16_t border = 1;
            // Must agree with the layout in ZetOpenWindow: a frame at (50, 40) puts its client at
            // (51, 49).
            int16_t client_x = int16_t(e->screen_x() + border);
            int16_t client_y = int16_t(e->screen_y() + border + title_bar_height);
            // Starts at 1 because the root's own parent field is 0 and it is nobody's client.
            for (int i = 1; i < window_count; ++i) {
                Window& win = z.windows[size_t(i)];
                if (win.kind == window_free || win.parent != e->window) continue;
                win.x = client_x;
                win.y = client_y;
                z.queue.put_back(configure_event(ZetWindow(i), client_x, client_y));
            }
            // Windows stacked above may overlap the frame just drawn, so they are told to renew
            // their saved areas and redraw.
            send_rebacking(z, e->window);
            break;
        }
        default:
            std::fputs("Zet error: wm_event : not supported event!\n", stderr);
            break;
    }
}

}  // namespace zet
