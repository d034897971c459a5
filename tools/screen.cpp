/*
 * Draws pictures and sets palettes by writing the machine's ports and memory. put_picture and the
 * palette functions go through switch_screen before they write, so that what follows reaches the
 * screen it is meant for. Drawing does not set the palette registers: a caller that wants a
 * picture's colours shown sets them separately.
 */
#include "tools/screen.h"

#include <array>

#include "machine/chips/packed.h"
#include "machine/chips/ports.h"
#include "machine/host/palette_ports.h"

namespace tools {
namespace {

void put_planes(machine::Machine& machine, const Picture& picture) {
    machine.outp(machine::port_grcg_mode, 0x00);  // GRCG off: each write reaches one plane
    for (int y = 0; y < picture.height; ++y) {
        const int sy = picture.y + y;
        // There is no step here because the inner loop advances x, by at least one pixel since its
        // first test always holds. At picture.x = 5 and a width of 10 the passes cover screen x 5
        // to 7, then 8 to 14.
        for (int x = 0; x < picture.width;) {
            const int sx = picture.x + x;
            // The pixels of this picture row that fall into the byte of screen x.
            uint8_t mask = 0;
            std::array<uint8_t, 4> bits{};
            for (; x < picture.width && ((picture.x + x) >> 3) == (sx >> 3); ++x) {
                const uint8_t bit = machine::pixel_mask(picture.x + x);
                const uint8_t index = picture.at(x, y);
                mask |= bit;
                // Colour 5 is binary 0101, so its pixel is set in planes 0 and 2, and the mask
                // below clears it in planes 1 and 3.
                for (int p = 0; p < 4; ++p)
                    if (index & (1 << p)) bits[p] |= bit;
            }
            const auto offset = uint16_t(machine::plane_offset(sx, sy));
            for (int p = 0; p < 4; ++p) {
                // A write replaces eight pixels at once, so the old byte is read to keep those
                // beside the picture.
                const uint8_t old = machine.vram_read(p, offset);
                machine.vram_write(p, offset, uint8_t((old & ~mask) | bits[p]));
            }
        }
    }
}

void put_packed(machine::Machine& machine, const Picture& picture) {
    const uint8_t was_open = machine.memory_read(machine::register_linear_window);
    machine.memory_write(machine::register_linear_window, 1);
    // The pixels go out as width x height bytes, one a pixel, the first at row y, column x of the
    // packed screen.
    machine.linear_write_rect(
        machine::linear_window + uint32_t(picture.y) * machine::packed_row_bytes +
            uint32_t(picture.x),
        uint32_t(picture.width), uint32_t(picture.height), picture.pixels.data());
    machine.memory_write(machine::register_linear_window, was_open);
}

}  // namespace

void switch_screen(machine::Machine& machine, machine::ScreenMode screen) {
    if (machine.screen_mode() == screen) return;
    using machine::Crt;
    // A byte of the port is a flag in bits 7-1 and its value in bit 0.
    machine.outp(machine::port_mode_flip_flop_2, uint8_t(Crt::flag_extended_change << 1 | 1));
    // Comes second because the PC-98 takes this flag only while the extended-change flag is set.
    machine.outp(
        machine::port_mode_flip_flop_2,
        uint8_t(Crt::flag_256_colours << 1 | (screen == machine::ScreenMode::colours256 ? 1 : 0)));
}

void put_picture(machine::Machine& machine, const Picture& picture) {
    switch_screen(machine, picture.screen);
    if (picture.screen == machine::ScreenMode::colours256)
        put_packed(machine, picture);
    else
        put_planes(machine, picture);
}

void set_palette_registers(machine::Machine& machine, const machine::Palette16& palette) {
    switch_screen(machine, machine::ScreenMode::colours16);
    for (int i = 0; i < 16; ++i) machine::out_palette_entry(machine, uint8_t(i), palette[i]);
}

void set_palette_registers(machine::Machine& machine, const machine::Palette256& palette) {
    switch_screen(machine, machine::ScreenMode::colours256);
    for (int i = 0; i < 256; ++i) machine::out_palette_entry256(machine, uint8_t(i), palette[i]);
}

// The driver's form picks the screen: each call resolves to the overload for its palette type,
// which does the switching.
void set_palette_registers(machine::Machine& machine, const machine::Hue98& driver) {
    if (driver.palette256)
        set_palette_registers(machine, machine::hue98_shown_palette256(driver));
    else
        set_palette_registers(machine, machine::hue98_shown_palette(driver));
}

}  // namespace tools
