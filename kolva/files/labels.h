// Small text widgets drawn through the window system: shadowed text, framed text buttons, the
// shortening of a text to a width, and the test whether a pointer event hits a rectangle.
#pragma once

#include <cstdint>

#include "pc98/display.h"
#include "zet/zet.h"

namespace kolva {

// A rectangle of a window, relative to its top-left pixel.
struct Rect {
    int16_t x = 0;
    int16_t y = 0;
    int16_t width = 0;
    int16_t height = 0;
};

// The window system and the four shared drawing contexts that the main window makes from the
// interface colours.
struct LabelContext {
    zet::Zet& zet;
    zet::ZetContext text_gc;   // font colour: label text, dark edges
    zet::ZetContext text2_gc;  // second font colour: shadows, light edges
    zet::ZetContext face_gc;   // window face
    zet::ZetContext face2_gc;  // face of a pressed button
};

// The text with a one-pixel shadow below and right of it; pressed exchanges the two colours.
void shadow_text(const LabelContext& c, zet::ZetWindow w, int16_t x, int16_t y, const char* text,
                 bool pressed);
// A framed button, raised or pressed, with its label one pixel inside its upper left corner.
void text_button(const LabelContext& c, zet::ZetWindow w, const Rect& r, const char* text,
                 bool pressed);
// Removes bytes from the end of the text until it is at most `width` pixels wide; 1 when it
// removed any.
int fit_text(const pc98::Display& display, char* text, int16_t width);
// 1 when the pointer position of the event lies inside the rectangle (right and bottom edges
// outside).
int point_in_rect(const zet::ZetEvent& event, const Rect& r);

}  // namespace kolva
