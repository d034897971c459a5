/*
 * Turns a picture and its palette into plane writes and port writes. `to_hue98_palette` puts each
 * entry into the green, red, blue order that `set_palette_registers` sends. `put_picture` leaves
 * the palette alone, so the two steps are separate calls.
 */
#include "tools/screen.h"

#include <array>

namespace tools {

machine::Hue98Palette to_hue98_palette(const Palette16& palette) {
    machine::Hue98Palette out{};
    for (int i = 0; i < 16; ++i) out[i] = {palette[i].green, palette[i].red, palette[i].blue};
    return out;
}

void put_picture(machine::Machine& machine, const Picture& picture) {
    machine.outp(0x7c, 0x00);  // GRCG off: each write reaches one plane
    for (int y = 0; y < picture.height; ++y) {
        const int sy = picture.y + y;
        for (int x = 0; x < picture.width;) {
            const int sx = picture.x + x;
            // The pixels of this picture row that fall into the byte of screen x.
            uint8_t mask = 0;
            std::array<uint8_t, 4> bits{};
            // Gathers the pixels that share one screen byte, so each plane is read and written
            // once per byte. With `picture.x` 5 and width 10, x 0..2 go to byte 0 and x 3..9 to
            // byte 1.
            for (; x < picture.width && ((picture.x + x) >> 3) == (sx >> 3); ++x) {
                const uint8_t bit = machine::pixel_mask(picture.x + x);
                const uint8_t index = picture.at(x, y);
                mask |= bit;
                for (int p = 0; p < 4; ++p)
                    if (index & (1 << p)) bits[p] |= bit;
            }
            const auto offset = uint16_t(machine::plane_offset(sx, sy));
            for (int p = 0; p < 4; ++p) {
                // Bits under `mask` are cleared before the OR, so a pixel whose index lacks this
                // plane also erases the old bit.
                const uint8_t old = machine.vram_read(p, offset);
                machine.vram_write(p, offset, uint8_t((old & ~mask) | bits[p]));
            }
        }
    }
}

void set_palette_registers(machine::Machine& machine, const machine::Hue98Palette& palette) {
    for (int i = 0; i < 16; ++i) {
        machine.outp(0xa8, uint8_t(i));
        machine.outp(0xaa, palette[i][0]);
        machine.outp(0xac, palette[i][1]);
        machine.outp(0xae, palette[i][2]);
    }
}

}  // namespace tools
