/*
 * Edits one line of text in a polling loop that holds control until an ending key or the right
 * button. edit_field copies the caller's text, lets edit_line change the copy in place, and writes
 * it back only on acceptance. Each typed character passes insert_fitting, which tries it on copies
 * before the text changes. The cursor is a byte index, shown by a mark glyph that is put into the
 * drawn string but not into the text.
 */
#include "kolva/files/text_field.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace kolva {
namespace {

constexpr std::size_t rest_chars = edit_buffer_chars - 1;  // what moves behind an edit

// The text with the cursor mark at the cursor, at most 1,023 characters.
std::string display_form(const char* text, std::size_t cursor) {
    std::string shown(text);
    // The insertion point is limited to the length, since std::string::insert throws beyond it.
    shown.insert(std::min(cursor, shown.size()), 1, cursor_mark);
    if (shown.size() > rest_chars) shown.resize(rest_chars);
    return shown;
}

}  // namespace

int insert_char(char* out, const char* text, std::size_t limit, std::size_t i, char c) {
    std::size_t length = std::strlen(text);
    // A limit of 14 accepts a character up to a length of 11, so the text grows to 12 at most.
    if (length + 2 >= limit) return 0;
    i = std::min(i, length);
    std::size_t rest = std::min(length - i, rest_chars);
    // The tail moves up before the character is stored, as out may be the text itself; memmove
    // allows that overlap. With a separate out, the head is copied too.
    std::memmove(out + i + 1, text + i, rest);
    if (out != text) std::memcpy(out, text, i);
    out[i] = c;
    out[i + 1 + rest] = '\0';
    return 1;
}

int insert_fitting(const pc98::Display& display, char* text, std::size_t limit, int16_t width,
                   std::size_t cursor, char c) {
    char inserted[edit_buffer_chars + 2];
    char shown[edit_buffer_chars + 2];
    // A limit above the working buffer's counts as the buffer's, so both copies fit here.
    if (!insert_char(inserted, text, std::min(limit, edit_buffer_chars + 1), cursor, c)) return 0;
    // The mark is inserted only to measure the line as it will appear; the text below is taken
    // from the copy without it.
    if (!insert_char(shown, inserted, edit_buffer_chars + 1, cursor, cursor_mark)) return 0;
    if (display.text_width(pc98::text_font, shown) >= width) return 0;
    std::strcpy(text, inserted);
    return 1;
}

int delete_char(char* text, std::size_t i) {
    std::size_t length = std::strlen(text);
    if (i >= length) return 0;
    // The tail without its zero, which is written again below: deleting at 1 in "ABCD" moves "CD"
    // down and ends the text at 3, giving "ACD".
    std::size_t rest = std::min(length - i - 1, rest_chars);
    std::memmove(text + i, text + i + 1, rest);
    text[i + rest] = '\0';
    return 1;
}

void draw_edit_line(pc98::Display& display, int16_t x, int16_t y, int16_t width, int16_t height,
                    const char* text, std::size_t cursor) {
    std::string shown = display_form(text, cursor);
    int16_t text_width = display.text_width(pc98::text_font, shown.c_str());
    display.draw_begin();
    // Clears the rest of the line, where glyphs of a longer text may still stand. The test avoids
    // a box of zero or negative width.
    if (text_width < width)
        display.fill_box(int16_t(x + text_width), y, int16_t(width - text_width), height,
                         display.colors.window_color_index);
    display.draw_label(pc98::text_font, x, y, shown.c_str());
    display.draw_end();
}

int edit_line(pc98::Display& display, int16_t x, int16_t y, int16_t width, char* text,
              std::size_t limit) {
    machine::Machine& machine = display.machine();
    // Exchanges the colours until the second call after the loop; every way out of the loop must
    // reach that call.
    display.swap_ui_colors();
    std::size_t cursor = std::strlen(text);
    int16_t height = int16_t(display.text_height(pc98::text_font, "Hg") + 1);
    draw_edit_line(display, x, y, width, height, text, cursor);
    std::string drawn_text = text;
    std::size_t drawn_cursor = cursor;

    int key = 0;
    for (;;) {
        // The loop runs without waiting, so the line is drawn only when text or cursor differ from
        // what was last drawn.
        if (drawn_text != text || drawn_cursor != cursor) {
            draw_edit_line(display, x, y, width, height, text, cursor);
            drawn_text = text;
            drawn_cursor = cursor;
        }
        key = 0;
        display.pointer_poll();
        if (display.pointer.right_pressed) key = 27;
        if (machine.kbhit()) key = machine.getch();  // a key wins over the mouse

        // The edits are already in the text when 27 ends the loop, so a caller that wants to
        // reject them must pass a copy.
        if (key == 10 || key == 13 || key == 27) break;
        if (key == 2 || key == 0x1d) {
            if (cursor > 0) --cursor;
        } else if (key == 6 || key == 0x1c) {
            if (text[cursor] != '\0') ++cursor;
        } else if (key == 4) {
            delete_char(text, cursor);
        } else if (key == 8) {
            // The cursor steps back first and the character it then stands on is removed.
            if (cursor > 0) delete_char(text, --cursor);
        } else if (key >= 32 && key <= 126) {
            if (insert_fitting(display, text, limit, width, cursor, char(key))) ++cursor;
        }
    }
    display.swap_ui_colors();
    return key;
}

int edit_field(zet::Zet& z, zet::ZetWindow w, const Rect& r, char* text, std::size_t limit) {
    std::size_t n = std::min(limit, edit_buffer_chars);
    char working[edit_buffer_chars + 1];
    // strnlen stops at n, so a text without a zero is not read past its capacity, and the extra
    // byte of the copy holds the zero.
    std::size_t length = strnlen(text, n);
    std::memcpy(working, text, length);
    working[length] = '\0';
    fit_text(z.pc98, working, int16_t(r.width - 2));

    int16_t wx = 0, wy = 0;
    zet::ZetGetGeometry(z, w, &wx, &wy, nullptr, nullptr);
    // The editor works in screen coordinates, hence the window position; the added 1 and the 2
    // taken off keep it inside the field's frame.
    int key = edit_line(z.pc98, int16_t(wx + r.x + 1), int16_t(wy + r.y + 1), int16_t(r.width - 2),
                        working, n);
    // Without the test of limit, limit - 1 would wrap round for a capacity of 0.
    if ((key == 10 || key == 13) && limit > 0) {
        // The copy back never runs past the caller's buffer.
        std::size_t kept = std::min(std::strlen(working), limit - 1);
        std::memcpy(text, working, kept);
        text[kept] = '\0';
    }
    return key;
}

}  // namespace kolva
