// Drawing contexts and the drawing calls in window coordinates.
#include <cstdio>
#include <cstdlib>

#include "zet/zet.h"

namespace zet {

// Hands out the first free record of z.contexts, or null when all are in use. values is read only
// for the bits set in mask, so it may be null when none of the four is set.
ZetContext ZetNewContext(Zet& z, uint16_t mask, const ZetContextValues* values) {
    for (Context& c : z.contexts) {
        if (c.in_use) continue;
        // The function is kept from the record's last use unless the mask gives one.
        c.in_use = 1;
        c.foreground = 0;
        c.background = 0;
        c.pattern = nullptr;
        if (mask & context_function_bit) c.function = values->function;
        if (mask & context_foreground_bit) c.foreground = values->foreground;
        if (mask & context_background_bit) c.background = values->background;
        // Only the address is kept, so the 8 bytes must stay valid for as long as boxes are filled
        // with this context.
        if (mask & context_pattern_bit) c.pattern = values->pattern;
        return &c;
    }
    return nullptr;
}

void ZetFreeContext(Zet& /*z*/, ZetContext c) {
    // The other fields stay as they are, and a pointer kept after this call will refer to
    // whichever context takes the record next.
    if (c) c->in_use = 0;
}

void ZetFillBox(Zet& z, ZetWindow w, ZetContext c, int16_t x, int16_t y, int16_t width,
                int16_t height) {
    const Window* win = z.window(w);
    if (!win || !c) return;
    // Set for each box, null included, so that a pattern left by an earlier drawing does not carry
    // over.
    z.pc98.set_pattern(c->pattern);
    z.pc98.fill_box(int16_t(win->x + x), int16_t(win->y + y), width, height, c->foreground);
}

void ZetDrawLine(Zet& z, ZetWindow w, ZetContext c, int16_t x1, int16_t y1, int16_t x2,
                 int16_t y2) {
    const Window* win = z.window(w);
    if (!win || !c) return;
    x1 = int16_t(x1 + win->x);
    x2 = int16_t(x2 + win->x);
    y1 = int16_t(y1 + win->y);
    y2 = int16_t(y2 + win->y);
    pc98::Display& d = z.pc98;
    // Both end points are drawn, hence the + 1: x from 14 to 10 gives 5 pixels starting at 10. A
    // single point also comes here, with length 1.
    if (y1 == y2)
        d.hline(x1 < x2 ? x1 : x2, y1, int16_t(std::abs(x2 - x1) + 1), c->foreground);
    else if (x1 == x2)
        d.vline(x1, y1 < y2 ? y1 : y2, int16_t(std::abs(y2 - y1) + 1), c->foreground);
    else
        d.line(x1, y1, x2, y2, c->foreground);
}

void ZetDrawText(Zet& z, ZetWindow w, ZetContext c, int16_t x, int16_t y, char* text,
                 int16_t length) {
    const Window* win = z.window(w);
    if (!win || !c || !text || length < 0) return;
    // The text is ended in place, so the buffer must be writable and hold length + 1 bytes; the
    // character at that index is lost.
    text[length] = '\0';
    z.pc98.graphics.bitmap_color = c->foreground;
    z.pc98.draw_text(pc98::text_font, int16_t(win->x + x), int16_t(win->y + y), text);
}

void ZetExposeArea(Zet& z, ZetWindow w, int16_t x, int16_t y, int16_t width, int16_t height,
                   int16_t flag) {
    // Only the low byte of the flag counts: 0x0100 queues nothing.
    if (flag & 0xff) z.queue.put_back(expose_event(w, x, y, width, height));
}

int ZetGetGeometry(Zet& z, ZetWindow w, int16_t* x, int16_t* y, int16_t* width, int16_t* height) {
    const Window* win = z.window(w);
    // For an unknown window the outputs stay untouched; a caller may pass null for values it does
    // not want.
    if (!win) return -1;
    if (x) *x = win->x;
    if (y) *y = win->y;
    if (width) *width = win->width;
    if (height) *height = win->height;
    return 0;
}

// Heard in the terminal, and seen on the desktop where a window shows the machine.
void ZetBell(Zet& z) {
    std::fputc('\a', stderr);
    z.pc98.machine().bell();
}

}  // namespace zet
