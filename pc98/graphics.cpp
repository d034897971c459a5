/*
 * Starts the graphics screen and routes the drawing primitives to one of two writers, for the four
 * planes or for the packed screen. pick_screen chooses the writer from the machine's screen mode,
 * and later colours and pixels go through that pointer. graphics.tile_color remembers the colour
 * the writer last received; choosing a writer or switching the GRCG on resets it, so the next
 * colour is sent again.
 */
#include "pc98/display.h"

#include "machine/chips/ports.h"

namespace pc98 {

namespace {

constexpr uint8_t mode_color_graphics = 0x02;  // mode flip-flop 1
constexpr uint8_t mode_400_lines = 0x08;
constexpr uint8_t color_mode_analog = 0x01;  // mode flip-flop 2

constexpr uint16_t bios_graphics_on = 0x4000;    // AH = 40h
constexpr uint16_t bios_display_area = 0x4200;   // AH = 42h
constexpr uint16_t area_640x400_color = 0xc000;  // CH = C0h: 640 x 400, colour, bank 0

}  // namespace

Display::Display(machine::Machine& machine) : tick_timer(machine), machine_(machine) {
    load_font_art(font_state);
}

void Display::graphics_start() {
    machine::Regs regs;
    regs.ax = bios_graphics_on;
    machine_.int18(regs);
    regs = {};
    regs.ax = bios_display_area;
    regs.cx = area_640x400_color;
    machine_.int18(regs);
    machine_.outp(machine::port_mode_flip_flop_1, mode_color_graphics);
    machine_.outp(machine::port_mode_flip_flop_1, mode_400_lines);
    machine_.outp(machine::port_mode_flip_flop_2, color_mode_analog);
    machine_.outp(machine::port_display_page, 0);
    machine_.outp(machine::port_drawing_page, 0);
    pick_screen();
}

void Display::pick_screen() {
    screen_ = machine_.screen_mode();
    writer_ = screen_ == machine::ScreenMode::colours256 ? static_cast<ScreenWriter*>(&packed_)
                                                         : &planes_;
    graphics.tile_color = no_tile_color;  // this writer has no colour yet
    writer_->start();
}

void Display::grcg_on() {
    if (graphics.grcg_on) return;
    graphics.tile_color = no_tile_color;
    writer_->drawing(true);
    graphics.grcg_on = true;
}

void Display::grcg_off() {
    if (!graphics.grcg_on) return;
    writer_->drawing(false);
    graphics.grcg_on = false;
}

// Only the colour is compared, so a change of graphics.tile_byte alone is not sent until the
// colour changes or the cache is reset.
void Display::set_tile_color(int16_t color) {
    if (color == graphics.tile_color) return;
    writer_->set_color(color, graphics.tile_byte);
    graphics.tile_color = color;
}

// Stores the pointer, not the eight bytes, so the caller's pattern must stay alive while it is
// selected.
void Display::set_pattern(const uint8_t* pattern) {
    graphics.pattern = pattern ? pattern : solid_pattern.data();
}

int16_t Display::get_pixel(int16_t x, int16_t y) {
    if (x < 0 || x >= machine::screen_width || y < 0 || y >= machine::screen_height) return 0;
    return writer_->pixel(x, y);
}

void Display::draw_begin() {
    cursor_hide();
    grcg_on();
}

// Undoes draw_begin in reverse order, which keeps the cursor hidden as long as the GRCG is on.
void Display::draw_end() {
    grcg_off();
    cursor_show();
}

}  // namespace pc98
