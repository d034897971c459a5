// The PC-9801 display and input layer: mouse link, drawing primitives on either screen (the
// four planes through the GRCG, or the PC-9821's packed screen of 256 colours), bitmap fonts
// and buttons, and the tick timer. One Display per machine owns all of this layer's state.
//
// Coordinates are absolute screen pixels. Shapes are meant to lie inside the screen; any part
// outside it is left undrawn, so nothing is ever written outside the screen.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/host/machine.h"
#include "pc98/fonts.h"
#include "pc98/graphics.h"
#include "pc98/packed_writer.h"
#include "pc98/plane_writer.h"
#include "pc98/pointer.h"
#include "pc98/tick_timer.h"

namespace pc98 {

class Display {
  public:
    explicit Display(machine::Machine& machine);
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    machine::Machine& machine() { return machine_; }

    // --- Mouse (interrupt 33h) -----------------------------------------------------------
    int16_t pointer_reset();  // mouse type 0, 1 or 2
    void pointer_poll();      // fills `pointer`
    void cursor_show();       // calls the driver only when the cursor is hidden
    void cursor_hide();       // calls the driver only when the cursor is shown

    // --- Graphics primitives -------------------------------------------------------------
    // 640 x 400 on the screen shown, 16 or 256 colours, which keeps its picture; picks the
    // screen the primitives draw on.
    void graphics_start();
    // Picks the screen shown for the primitives and the backing store, as graphics_start does;
    // again, outside a drawing stretch, after a child program, which may have switched screens.
    void pick_screen();
    machine::ScreenMode screen() const { return screen_; }
    void grcg_on();
    void grcg_off();
    void set_tile_color(int16_t color);
    void set_pattern(const uint8_t* pattern);  // null selects solid_pattern

    // These need the GRCG on (draw_begin) on the 16-colour screen.
    void hline(int16_t x, int16_t y, int16_t length, int16_t color);
    void vline(int16_t x, int16_t y, int16_t length, int16_t color);
    void line(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t color);
    void put_bitmap(int16_t x, int16_t y, int16_t width, int16_t rows, const uint8_t* bits);
    void fill_box(int16_t x, int16_t y, int16_t w, int16_t h, int16_t color);
    void bevel_box(int16_t x, int16_t y, int16_t w, int16_t h, int16_t light, int16_t dark);
    void panel_box(int16_t x, int16_t y, int16_t w, int16_t h, int16_t fill, int16_t light,
                   int16_t dark);
    void bar_panel(int16_t x, int16_t y, int16_t w, int16_t h, int16_t fill, int16_t light,
                   int16_t dark, int16_t bar_length, int16_t bar_color);

    // These need the GRCG off; every affected pixel's colour c becomes xor_color(c), 15 - c on
    // the 16-colour screen.
    void xor_hline(int16_t x, int16_t y, int16_t length);
    void xor_vline(int16_t x, int16_t y, int16_t length);
    void xor_box(int16_t x, int16_t y, int16_t w, int16_t h);  // hides the cursor itself

    int16_t get_pixel(int16_t x, int16_t y);  // GRCG off, cursor hidden; 0 outside the screen

    void draw_begin();  // cursor_hide, grcg_on
    void draw_end();    // grcg_off, cursor_show

    // --- Fonts, text and buttons (inside draw_begin ... draw_end) ------------------------
    int16_t init_fonts(int16_t selector);  // 0, or -1 for any selector but 0; prepares once
    int16_t text_width(int16_t font, const char* s) const;
    int16_t text_height(int16_t font, const char* s) const;
    int16_t draw_char(int16_t font, int16_t x, int16_t y, int16_t c);  // the advance, or 0
    void draw_text(int16_t font, int16_t x, int16_t y, const char* s);
    void draw_label(int16_t font, int16_t x, int16_t y, const char* s);
    int16_t icon_width(int16_t icon) const;
    int16_t icon_height(int16_t icon) const;
    void draw_icon(int16_t x, int16_t y, int16_t icon);
    void draw_icon_shadowed(int16_t x, int16_t y, int16_t icon);
    void draw_button(int16_t x, int16_t y, int16_t icon);
    void draw_button_pressed(int16_t x, int16_t y, int16_t icon);
    void draw_button_state(int16_t x, int16_t y, int16_t icon, int16_t pressed);
    void swap_ui_colors();

    // --- State ---------------------------------------------------------------------------
    PointerState pointer;
    GraphicsState graphics;
    FontState font_state;
    UiColors colors;
    TickTimer tick_timer;

  private:
    struct MouseLink {
        int16_t previous_left = 0;
        int16_t previous_right = 0;
        bool cursor_shown = false;  // the driver's reset leaves its cursor hidden
    };

    const Glyph* glyph(int16_t font, int index) const;  // null outside the font
    bool draw_text_band(int16_t font, int16_t x, int16_t y, const char* s);
    void draw_text_rows(int16_t font, int16_t x, int16_t y, const char* s);

    machine::Machine& machine_;
    PlaneWriter planes_{machine_};
    PackedWriter packed_{machine_};
    ScreenWriter* writer_ = &planes_;  // until graphics start, the planes
    machine::ScreenMode screen_ = machine::ScreenMode::colours16;
    MouseLink mouse_;
    std::vector<uint8_t> text_masks_;  // draw_text's masks, a screen row of bytes a glyph row
};

}  // namespace pc98
