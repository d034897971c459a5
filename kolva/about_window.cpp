/*
 * Composes the about window's title, opens and closes the window, and draws its contents. The
 * title must be composed before the window opens, since opening copies it into the text that
 * drawing shows. Opening does not draw; it queues an expose event instead.
 */
#include "kolva/about_window.h"

#include <cstdio>
#include <cstring>

#include "kolva/files/labels.h"
#include "kolva/settings/settings.h"

namespace kolva {

void compose_about_title(AboutWindow& about, const char* program) {
    std::snprintf(about.about_title, sizeof about.about_title, about_title_format, program,
                  about_revision);
}

int about_open(AboutWindow& a, zet::Zet& zet, ScreenPos pos) {
    // Both arrays are 64 bytes, so this copies the whole title with its terminating zero.
    std::memcpy(a.about_text, a.about_title, sizeof a.about_text);
    zet::ZetWindow w =
        zet::ZetOpenWindow(zet, 0, pos.x, pos.y, about_width, about_height, 1, 0, 15);
    if (w <= 0) return -1;  // stays closed
    a.about_window = w;
    zet::ZetSetEventMask(zet, w, about_event_mask);
    zet::ZetQueueExpose(zet, w);
    return 0;
}

void about_close(AboutWindow& a, zet::Zet& zet) {
    zet::ZetCloseWindow(zet, a.about_window);
    // Zero is also the value before the first opening.
    a.about_window = 0;
}

int about_press(const zet::ZetEvent& event) {
    return event.type == zet::ButtonPress ? 1 : 0;
}

void format_memory_line(machine::Machine& machine, char* out, std::size_t size) {
    // The casts make the arguments match %u and %lu, whatever types the machine returns.
    std::snprintf(out, size, "coreleft %u, farcoreleft %lu", unsigned(machine.coreleft()),
                  static_cast<unsigned long>(machine.farcoreleft()));
}

void draw_about(const AboutWindow& a, const LabelContext& c, machine::Machine& machine) {
    zet::Zet& z = c.zet;
    pc98::Display& d = z.pc98;
    char memory[256];
    format_memory_line(machine, memory, sizeof memory);
    int16_t h = int16_t(d.text_height(pc98::text_font, "Hg") + 1);
    zet::ZetWindow w = a.about_window;

    d.draw_begin();
    // The face covers what was there before, so it comes first; the title strip and the lines go
    // over it, and the texts last, where the lines cannot cross them.
    zet::ZetFillBox(z, w, c.face_gc, 0, 0, about_width, about_height);
    zet::ZetFillBox(z, w, c.face2_gc, 0, 0, d.text_width(pc98::text_font, a.about_text),
                    int16_t(h + 1));
    // Lines that fan out from the top edge to the bottom edge, crossing in the middle.
    for (int16_t i = 0; i <= 156; i = int16_t(i + 4))
        zet::ZetDrawLine(z, w, c.face2_gc, i, 0, int16_t(about_width - 1 - i),
                         int16_t(about_height - 1));
    shadow_text(c, w, 0, 0, a.about_text, false);
    shadow_text(c, w, 0, int16_t(h + 2), memory, false);
    d.draw_end();
}

}  // namespace kolva
