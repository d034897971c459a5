/*
 * Repaints the main window from flags, drawing as little as they allow. In refresh_main_window,
 * full_redraw leads to frame_redraw and that to buttons_redraw, while cells are flagged separately
 * in the palette store. MainView remembers what is on the screen, and the drawing code compares it
 * with what should be there, so those records must stay true. The drag outline is drawn by XOR: it
 * has to come off before anything under it changes, and it goes back on after the rest.
 */
#include "kolva/main_window.h"

#include "kolva/app.h"

namespace kolva {
namespace {

constexpr int16_t header_height = 56;
constexpr int16_t strip_height = 20;
constexpr int16_t separator_y = 53;
constexpr int16_t outline_march_ticks = 6;

bool row_flagged(const PaletteStore& store, int16_t row) {
    // The current row can be -1, which must not reach the index below.
    if (row < 0 || row >= bank_rows) return false;
    for (uint8_t flag : store.cell_redraw[row])
        if (flag) return true;
    return false;
}

bool any_cell_flagged(const PaletteStore& store) {
    for (int16_t row = 0; row < store.row_count; ++row)
        if (row_flagged(store, row)) return true;
    return false;
}

void flag_all_cells(PaletteStore& store) {
    for (int16_t row = 0; row < store.row_count; ++row) store.cell_redraw[row].fill(1);
}

void redraw_flagged_cells(App& app) {
    PaletteStore& store = app.palette;
    begin_main_drawing(app.display, app.view.outline);
    for (int16_t row = 0; row < store.row_count; ++row) {
        for (int16_t column = 0; column < palette_entries; ++column) {
            if (!store.cell_redraw[row][column]) continue;
            update_cell(app, row, column);
            // The flag only asks for a check: it is cleared even when update_cell finds the look
            // unchanged and draws nothing.
            store.cell_redraw[row][column] = 0;
        }
    }
    app.display.draw_end();
}

void draw_whole_window(App& app) {
    const pc98::UiColors& c = app.display.colors;
    PaletteStore& store = app.palette;
    const zet::ZetWindow window = app.editor.main_window;
    begin_main_drawing(app.display, app.view.outline);
    draw_bevel_panel(app.zet, window, 0, 0, main_width, main_height(store.row_count),
                     c.font_color_index, c.font_color_index, c.font_color2_index);
    // Drawn second, since the first panel covers the whole window and would paint over the header.
    draw_bevel_panel(app.zet, window, 0, 0, main_width, header_height, c.window_color_index,
                     c.font_color_index, c.font_color2_index);
    app.display.draw_end();
    for (int16_t row = 0; row < store.row_count; ++row) {
        store.cell_redraw[row].fill(1);
        // Every look has the plain or the selected bit, so 0 matches none and each cell is drawn
        // again.
        app.view.cell_drawn[row].fill(0);
    }
    app.view.level_bars_row = -1;
}

// The outline follows the box at once and marches one step every few retraces in place.
void march_drag_outline(App& app) {
    MainView& v = app.view;
    const Box& box = app.selection.drag_box;
    int16_t& countdown = app.zet.repeat_countdown;
    // Any drawing through begin_main_drawing takes the outline off, which counts as not in place
    // and brings it back without waiting for the countdown.
    bool in_place = v.outline.drawn && v.outline.box.x == box.x && v.outline.box.y == box.y;
    if (countdown == 0 || !in_place) {
        // Erasing comes first because draw_drag_box does nothing while an outline is drawn.
        erase_drag_box(app.display, v.outline);
        draw_drag_box(app.display, v.outline, box);
    }
    // A box that moved early leaves the running countdown alone; only one that has run out starts
    // again at 6.
    if (countdown == 0) countdown = outline_march_ticks;
}

}  // namespace

void refresh_main_window(App& app) {
    MainView& v = app.view;
    PaletteStore& store = app.palette;
    const int16_t current_row = app.editor.current_cell.row;
    // A flagged cell in the current row counts as a row change: the other rows' looks depend on
    // how they differ from it, and its level numbers may be new.
    bool row_changed =
        current_row != app.editor.previous_cell.row || row_flagged(store, current_row);

    // The palette goes out before choose_ui_colors, which matches the interface colours against
    // the driver's palette.
    if (v.full_redraw || row_changed) apply_current_row(store, current_row);
    // New interface colours redraw the main window across whatever lies above it. Unless the
    // window system already has those windows save and redraw again (a full redraw it asked
    // for), they are peeled off first and redrawn afterwards over the whole window.
    bool redraw_upper = false;
    if (app.options.color_mode != 0) {
        const UiColorChange changed = choose_ui_colors(app);
        if (changed.window) v.frame_redraw = true;
        redraw_upper = changed.any() && !v.full_redraw &&
                       zet::has_upper_windows(app.zet, app.editor.main_window);
        if (changed.font || redraw_upper) v.full_redraw = true;
    }
    if (redraw_upper) zet::hide_upper_windows(app.zet, app.editor.main_window);
    // The order of these blocks matters: each sets the flag that the next one tests, so a full
    // redraw reaches the buttons in the same call.
    if (v.full_redraw) {
        draw_whole_window(app);
        v.frame_redraw = true;
        row_changed = true;
        v.full_redraw = false;
    }
    if (v.frame_redraw) {
        draw_header(app.display, v.outline, app.settings.main_pos);
        v.buttons_redraw = true;
        v.frame_redraw = false;
        v.level_bars_row = -1;  // a new face: the next drawing of the numbers repaints them all
    }
    if (v.buttons_redraw) {
        for_each_button(v.main_buttons, invalidate_button);
        v.buttons_redraw = false;
    }
    // Making the two states equal has update_button skip the undo button while there is no
    // history.
    if (!app.history.undo_enabled)
        v.buttons.drawn_state[button_undo] = v.buttons.state[button_undo];
    for_each_button(v.main_buttons, [&](MainButton& b) {
        update_button(app.display, v.outline, app.settings.main_pos, b);
    });

    if (row_changed) flag_all_cells(store);
    if (any_cell_flagged(store)) redraw_flagged_cells(app);
    if (row_changed) {
        // Cleared first because fill_level_texts skips empty entries, which would keep the
        // previous row's numbers.
        v.level_texts = LevelTexts{};
        fill_level_texts(store.bank, current_row, v.level_texts);
        begin_main_drawing(app.display, v.outline);
        move_row_frame(app.display, v, app.settings.main_pos, app.editor.current_cell);
        draw_level_bars(app, v.level_texts);
        app.display.draw_end();
    }

    // Last of the window's own drawing, since any earlier outline would be taken off again by the
    // steps above.
    if (app.selection.dragging)
        march_drag_outline(app);
    else
        erase_drag_box(app.display, v.outline);
    if (redraw_upper) zet::send_rebacking(app.zet, app.editor.main_window);
    app.display.cursor_show();
}

// The contexts take the colour indices of this moment, so a changed index needs new ones. The mask
// names the fields that count: the two text contexts set a background too, the face contexts only
// a foreground.
void create_ui_contexts(zet::Zet& zet, MainView& v) {
    const pc98::UiColors& c = zet.pc98.colors;
    auto make = [&zet](uint16_t mask, int16_t foreground, int16_t background) {
        zet::ZetContextValues values{0, foreground, background, nullptr};
        return zet::ZetNewContext(zet, mask, &values);
    };
    constexpr uint16_t fg = zet::context_foreground_bit;
    constexpr uint16_t fg_bg = zet::context_foreground_bit | zet::context_background_bit;
    v.text_gc = make(fg_bg, c.font_color_index, c.window_color_index);
    v.text2_gc = make(fg_bg, c.font_color2_index, c.window_color_index);
    v.face_gc = make(fg, c.window_color_index, 0);
    v.face2_gc = make(fg, c.window_color2_index, 0);
}

void free_ui_contexts(zet::Zet& zet, MainView& v) {
    // Goes through the addresses so that the members themselves become null and no freed context
    // stays in the view.
    for (zet::ZetContext* c : {&v.text_gc, &v.text2_gc, &v.face_gc, &v.face2_gc}) {
        zet::ZetFreeContext(zet, *c);
        *c = nullptr;
    }
}

void draw_header(pc98::Display& d, DragOutline& outline, ScreenPos p) {
    const pc98::UiColors c = d.colors;
    begin_main_drawing(d, outline);
    d.set_pattern(nullptr);
    d.panel_box(p.x, p.y, main_width, strip_height, c.window_color_index, c.font_color_index,
                c.font_color2_index);
    d.panel_box(p.x, int16_t(p.y + separator_y), main_width, 3, c.window_color_index,
                c.font_color_index, c.font_color2_index);
    // One-pixel columns just inside the left and right borders, beside the level numbers.
    d.fill_box(int16_t(p.x + 1), int16_t(p.y + bars_y), 1, bars_height, c.window_color_index);
    d.fill_box(int16_t(p.x + main_width - 2), int16_t(p.y + bars_y), 1, bars_height,
               c.window_color_index);
    d.draw_end();
}

void draw_bevel_panel(zet::Zet& z, zet::ZetWindow win, int16_t x, int16_t y, int16_t w, int16_t h,
                      int16_t fill, int16_t light, int16_t dark) {
    auto make = [&z](int16_t foreground) {
        zet::ZetContextValues values{0, foreground, 0, nullptr};
        return zet::ZetNewContext(z, zet::context_foreground_bit, &values);
    };
    zet::ZetContext fill_gc = make(fill), light_gc = make(light), dark_gc = make(dark);
    pc98::Display& d = z.pc98;
    // The last pixels are inclusive: at 0, 0 with width 10 and height 5, right is 9 and bottom is
    // 4. The fill covers 1 to 8 by 1 to 3, the top and bottom lines take the corners, and the
    // sides run from 1 to 3, so no pixel is drawn twice.
    const int16_t right = int16_t(x + w - 1), bottom = int16_t(y + h - 1);
    d.cursor_hide();
    d.grcg_on();
    zet::ZetFillBox(z, win, fill_gc, int16_t(x + 1), int16_t(y + 1), int16_t(w - 2),
                    int16_t(h - 2));
    zet::ZetDrawLine(z, win, light_gc, x, y, right, y);
    zet::ZetDrawLine(z, win, light_gc, x, int16_t(y + 1), x, int16_t(bottom - 1));
    zet::ZetDrawLine(z, win, dark_gc, right, int16_t(y + 1), right, int16_t(bottom - 1));
    zet::ZetDrawLine(z, win, dark_gc, x, bottom, right, bottom);
    d.grcg_off();
    d.cursor_show();
    for (zet::ZetContext c : {fill_gc, light_gc, dark_gc}) zet::ZetFreeContext(z, c);
}

// Each call needs a draw_end from the caller. The cursor is hidden before the outline's XOR
// touches the screen, and refresh_main_window shows it again at its end.
void begin_main_drawing(pc98::Display& display, DragOutline& outline) {
    display.cursor_hide();
    erase_drag_box(display, outline);
    display.draw_begin();
}

// The drawn state is updated only after the drawing; until then follow_window_buttons can still
// see the change.
void update_button(pc98::Display& display, DragOutline& outline, ScreenPos p, MainButton& b) {
    if (*b.state == *b.drawn_state) return;
    begin_main_drawing(display, outline);
    display.draw_button_state(int16_t(p.x + b.x), int16_t(p.y + b.y), b.id, *b.state);
    display.draw_end();
    *b.drawn_state = *b.state;
}

}  // namespace kolva
