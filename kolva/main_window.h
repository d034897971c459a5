// The main window: the grid of colour cells, the level numbers of the current row, the button
// strip, and the incremental refresh that draws only what changed.
#pragma once

#include <array>
#include <cstdint>

#include "kolva/bank/palette_store.h"
#include "kolva/editor_state.h"
#include "kolva/main_buttons.h"
#include "kolva/settings/settings.h"
#include "pc98/display.h"
#include "pc98/fonts.h"
#include "zet/context.h"
#include "zet/zet.h"

namespace kolva {

struct App;

// Look bits of a cell: it differs from its last drawing when they differ.
constexpr uint8_t look_plain = 1;
constexpr uint8_t look_empty = 2;
constexpr uint8_t look_differs = 4;  // from the current row's entry of the same column
constexpr uint8_t look_selected = 8;

// Levels of one column as text, red, green and blue.
using LevelText = std::array<char, 4>;
using LevelTexts = std::array<std::array<LevelText, 3>, palette_entries>;

// The moving block's XOR outline as it is on the screen.
struct DragOutline {
    bool drawn = false;
    uint8_t phase = 0;  // 0..7, one step back each drawing
    Box box{};
    const uint8_t* pattern = nullptr;
};

struct MainView {
    MainView() : main_buttons(make_main_buttons(buttons)) {}
    MainView(const MainView&) = delete;
    MainView& operator=(const MainView&) = delete;

    ButtonStates buttons;
    ButtonTable main_buttons;  // points into `buttons`
    CellFlags cell_drawn{};    // 0 forces the next drawing
    bool full_redraw = true;
    bool frame_redraw = false;
    bool buttons_redraw = false;
    LevelTexts level_texts{};
    // The level numbers as last drawn and their row (-1 after a full redraw or a new face
    // colour): a refresh for the same row redraws only the columns whose numbers changed.
    LevelTexts drawn_level_texts{};
    int16_t level_bars_row = -1;
    int16_t shown_row = -1;  // the row whose frame is drawn, -1 before the first
    DragOutline outline;
    zet::ZetContext text_gc = nullptr;
    zet::ZetContext text2_gc = nullptr;
    zet::ZetContext face_gc = nullptr;
    zet::ZetContext face2_gc = nullptr;
};

// Draws what changed since the last refresh. The parts below take only what they draw with.
void refresh_main_window(App& app);
// The four shared contexts from the display's interface colours, and their end.
void create_ui_contexts(zet::Zet& zet, MainView& view);
void free_ui_contexts(zet::Zet& zet, MainView& view);

// Which interface colours a new match changed.
struct UiColorChange {
    bool window = false;  // a face colour: the frame and the buttons are drawn again
    bool font = false;    // a font colour: the whole window is drawn again
    bool any() const { return window || font; }
    bool operator==(const UiColorChange&) const = default;
};

// Matches the interface colours to `palette` by the colour mode: 0 never, 1 the window pair
// (window_color2_index the XOR partner of window_color_index, pc98::xor_color: 15 - it among
// 16 entries), 2 each of the four on its own. Of 256 entries, the row of 16 (entries 16k to
// 16k + 15) whose matches lie nearest in all gives them, the lowest such row, its distances
// taken at 8 bits.
UiColorChange match_ui_colors(pc98::UiColors& colors, const Settings& settings, int16_t color_mode,
                              const machine::Palette16& palette);
UiColorChange match_ui_colors(pc98::UiColors& colors, const Settings& settings, int16_t color_mode,
                              const machine::Palette256& palette);
// Re-matches them to the driver's palette by the editor's colour mode, its 256 entries on the
// 256-colour screen; new drawing contexts when an index changed.
UiColorChange choose_ui_colors(App& app);
int16_t nearest_plain(const machine::Palette16& palette, const machine::PaletteEntry& target);
int16_t nearest_weighted(const machine::Palette16& palette, const machine::PaletteEntry& target);

// The non-empty entries of bank row `row` to the hardware and the driver.
void apply_current_row(PaletteStore& store, int16_t row);
// How cell (row, column) looks with `current_row` the current row (none outside the bank).
uint8_t cell_look(const PaletteBank& bank, const Selection& selection, int16_t current_row,
                  int16_t row, int16_t column);
void update_cell(App& app, int16_t row, int16_t column);
void draw_cell(pc98::Display& display, ScreenPos main_pos, int16_t row, int16_t column,
               uint8_t look);
void draw_row_frame(pc98::Display& display, ScreenPos main_pos, int16_t row, bool on);
// Takes the frame off the row it was last drawn on and draws it on the current cell's row.
void move_row_frame(pc98::Display& display, MainView& view, ScreenPos main_pos, Cell current);
void draw_drag_box(pc98::Display& display, DragOutline& outline, const Box& box);
void erase_drag_box(pc98::Display& display, DragOutline& outline);

void format_level(char* buffer, int16_t level);
// An 8-bit level as two hexadecimal digits.
void format_level_hex(char* buffer, uint8_t level);
// The levels of bank row `row`'s non-empty entries, each at its depth (4-bit levels in decimal,
// 8-bit ones in hexadecimal); nothing outside the bank.
void fill_level_texts(const PaletteBank& bank, int16_t row, LevelTexts& texts);
void draw_level_bars(App& app, LevelTexts& texts);
void draw_header(pc98::Display& display, DragOutline& outline, ScreenPos main_pos);
// In `window`'s coordinates, through contexts of its own.
void draw_bevel_panel(zet::Zet& zet, zet::ZetWindow window, int16_t x, int16_t y, int16_t width,
                      int16_t height, int16_t fill, int16_t light, int16_t dark);
// The outline comes off before anything is drawn under it.
void begin_main_drawing(pc98::Display& display, DragOutline& outline);
void update_button(pc98::Display& display, DragOutline& outline, ScreenPos main_pos,
                   MainButton& button);

}  // namespace kolva
