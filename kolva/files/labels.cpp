/*
 * Draws shadowed labels and framed boxes in four shared contexts, where the pressed look comes
 * from exchanging light and dark. text_button fills, frames and then letters a rectangle through
 * shadow_text. It does not shorten its label, so a text of unknown length goes through fit_text
 * first.
 */
#include "kolva/files/labels.h"

#include <cstring>
#include <string>

namespace kolva {

void shadow_text(const LabelContext& c, zet::ZetWindow w, int16_t x, int16_t y, const char* text,
                 bool pressed) {
    zet::ZetContext shadow = pressed ? c.text_gc : c.text2_gc;
    zet::ZetContext ink = pressed ? c.text2_gc : c.text_gc;
    // ZetDrawText cuts the text it is given, so it gets a copy each time.
    std::string copy(text);
    // The shadow goes first, so that the ink lies on top where the two overlap.
    zet::ZetDrawText(c.zet, w, shadow, int16_t(x + 1), int16_t(y + 1), copy.data(),
                     int16_t(copy.size()));
    copy = text;
    zet::ZetDrawText(c.zet, w, ink, x, y, copy.data(), int16_t(copy.size()));
}

void text_button(const LabelContext& c, zet::ZetWindow w, const Rect& r, const char* text,
                 bool pressed) {
    zet::ZetContext face = pressed ? c.face2_gc : c.face_gc;
    zet::ZetContext light = pressed ? c.text_gc : c.text2_gc;
    zet::ZetContext dark = pressed ? c.text2_gc : c.text_gc;
    // The last column and row inside the rectangle: x 2 with width 176 gives 177.
    int16_t x2 = int16_t(r.x + r.width - 1);
    int16_t y2 = int16_t(r.y + r.height - 1);
    zet::ZetFillBox(c.zet, w, face, r.x, r.y, r.width, r.height);
    zet::ZetDrawLine(c.zet, w, light, r.x, r.y, x2, r.y);
    zet::ZetDrawLine(c.zet, w, light, r.x, r.y, r.x, y2);
    // Drawn after the light edges, the dark ones take the two corners they share.
    zet::ZetDrawLine(c.zet, w, dark, r.x, y2, x2, y2);
    zet::ZetDrawLine(c.zet, w, dark, x2, r.y, x2, y2);
    shadow_text(c, w, int16_t(r.x + 1), int16_t(r.y + 1), text, pressed);
}

int fit_text(const pc98::Display& display, char* text, int16_t width) {
    std::size_t length = std::strlen(text);
    int removed = 0;
    // Measures again after each byte removed; the length test ends the loop with an empty text
    // when even that is too wide.
    while (length > 0 && display.text_width(pc98::text_font, text) > width) {
        text[--length] = '\0';
        removed = 1;
    }
    return removed;
}

int point_in_rect(const zet::ZetEvent& event, const Rect& r) {
    int x = event.x();
    int y = event.y();
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

}  // namespace kolva
