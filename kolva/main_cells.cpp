// The grid of the main window: cell looks and drawings, the frame of the current row, the
// preview of the current row on the display and the moving block's outline.
#include "kolva/app.h"
#include "kolva/main_window.h"
#include "pc98/graphics.h"

namespace kolva {
namespace {

constexpr int16_t cell_size = 12;
constexpr int16_t dash_length = 7;
constexpr int16_t dot_length = 1;
constexpr int16_t frame_width = 194;

}  // namespace

void apply_current_row(PaletteStore& store, int16_t row) {
    if (store.screen == machine::ScreenMode::colours256) {
        store.show_live256(row);
        return;
    }
    const PaletteSet* set = store.bank_row(row);
    if (!set) return;
    // Each colour in its entry of the file's place: none for a file not on the screen.
    for (int16_t i = 0; i < palette_entries; ++i) {
        const BankCell& cell = (*set)[i];
        const int16_t entry = store.place.entry(row, i);
        if (!is_empty(cell) && entry >= 0) store.set_palette_entry(entry, *cell);
    }
}

uint8_t cell_look(const PaletteBank& bank, const Selection& selection, int16_t current_row,
                  int16_t row, int16_t column) {
    uint8_t look = selection.cell_selected[row][column] ? look_selected : look_plain;
    const BankCell& cell = bank[row][column];
    if (is_empty(cell)) look |= look_empty;
    const PaletteSet* current = bank_row(bank, current_row);
    if (current && cell != (*current)[column]) look |= look_differs;
    return look;
}

void update_cell(App& app, int16_t row, int16_t column) {
    if (row < 0 || column < 0 || row >= bank_rows || column >= palette_entries) return;
    uint8_t look =
        cell_look(app.palette.bank, app.selection, app.editor.current_cell.row, row, column);
    if (look == app.view.cell_drawn[row][column]) return;
    draw_cell(app.display, app.settings.main_pos, row, column, look);
    app.view.cell_drawn[row][column] = look;
}

void draw_cell(pc98::Display& display, ScreenPos p, int16_t row, int16_t column, uint8_t look) {
    const pc98::UiColors& c = display.colors;
    int16_t light = c.font_color2_index, dark = c.font_color_index;
    if (look & look_selected) std::swap(light, dark);
    int16_t fill = column, bar = 0;
    if (look & look_empty) {
        fill = c.font_color_index;
        bar = dot_length;
    } else if (look & look_differs) {
        fill = c.font_color_index;
        bar = dash_length;
    }
    display.bar_panel(int16_t(p.x + grid_x + cell_pitch_x * column),
                      int16_t(p.y + grid_y + cell_pitch_y * row), cell_size, cell_size, fill, light,
                      dark, bar, c.font_color2_index);
}

void draw_row_frame(pc98::Display& display, ScreenPos p, int16_t row, bool on) {
    if (row < 0) return;
    const pc98::UiColors& c = display.colors;
    int16_t color = on ? c.font_color2_index : c.font_color_index;
    display.bevel_box(int16_t(p.x + 1), int16_t(p.y + grid_y - 1 + cell_pitch_y * row), frame_width,
                      cell_pitch_y, color, color);
}

// The frame taken off is the one last drawn rather than that of the previous cell's row: the two
// differ when the current row changed under another window, and the old frame would stay.
void move_row_frame(pc98::Display& display, MainView& v, ScreenPos main_pos, Cell current) {
    draw_row_frame(display, main_pos, v.shown_row, false);
    v.shown_row = -1;
    if (current.column >= 0) {
        draw_row_frame(display, main_pos, current.row, true);
        v.shown_row = current.row;
    }
}

void draw_drag_box(pc98::Display& d, DragOutline& o, const Box& box) {
    if (o.drawn) return;
    o.pattern = pc98::stripe_pattern.data() + o.phase;
    d.set_pattern(o.pattern);
    d.xor_box(box.x, box.y, box.width, box.height);
    d.set_pattern(nullptr);
    o.box = box;
    o.drawn = true;
    o.phase = uint8_t((o.phase + 7) & 7);
}

void erase_drag_box(pc98::Display& d, DragOutline& o) {
    if (!o.drawn) return;
    d.set_pattern(o.pattern);
    d.xor_box(o.box.x, o.box.y, o.box.width, o.box.height);
    o.drawn = false;
    d.set_pattern(nullptr);
}

}  // namespace kolva
