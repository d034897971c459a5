// The one-line text editor of the file selector's fields. It runs its own polling loop over
// the mouse and the keyboard until Enter accepts the text or Escape or the right button
// rejects it, drawing straight onto the screen in the exchanged interface colours.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kolva/files/labels.h"
#include "pc98/display.h"
#include "zet/zet.h"

namespace kolva {

constexpr std::size_t edit_buffer_chars = 1024;  // the working copy, without its zero
constexpr char cursor_mark = 127;                // glyph 127 of the text font

// Edits the text of field `r` of window `w`; `limit` is the capacity of `text`. Returns the
// ending key (10, 13 or 27); only 10 and 13 write the edited text back.
int edit_field(zet::Zet& z, zet::ZetWindow w, const Rect& r, char* text, std::size_t limit);
// The editor on screen position (x, y), `width` pixels wide; edits `text` in place.
int edit_line(pc98::Display& display, int16_t x, int16_t y, int16_t width, char* text,
              std::size_t limit);
void draw_edit_line(pc98::Display& display, int16_t x, int16_t y, int16_t width, int16_t height,
                    const char* text, std::size_t cursor);
// `text` with `c` inserted at `i`, into `out`; 0, writing nothing, when the text already has
// limit - 2 characters or more.
int insert_char(char* out, const char* text, std::size_t limit, std::size_t i, char c);
// Inserts at the cursor when the limit allows it and the text with the cursor mark stays
// narrower than `width`; 1 when it did.
int insert_fitting(const pc98::Display& display, char* text, std::size_t limit, int16_t width,
                   std::size_t cursor, char c);
// Removes the character at `i`; 0 when `i` is the end of the text.
int delete_char(char* text, std::size_t i);

}  // namespace kolva
