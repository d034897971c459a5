#include "tools/screen.h"

#include <array>

#include "machine/chips/ports.h"
#include "machine/host/palette_ports.h"

namespace tools {

void put_picture(machine::Machine& machine, const Picture& picture) {
    machine.outp(machine::port_grcg_mode, 0x00);  // GRCG off: each write reaches one plane
    for (int y = 0; y < picture.height; ++y) {
        const int sy = picture.y + y;
        for (int x = 0; x < picture.width;) {
            const int sx = picture.x + x;
            // The pixels of this picture row that fall into the byte of screen x.
            uint8_t mask = 0;
            std::array<uint8_t, 4> bits{};
            for (; x < picture.width && ((picture.x + x) >> 3) == (sx >> 3); ++x) {
                const uint8_t bit = machine::pixel_mask(picture.x + x);
                const uint8_t index = picture.at(x, y);
                mask |= bit;
                for (int p = 0; p < 4; ++p)
                    if (index & (1 << p)) bits[p] |= bit;
            }
            const auto offset = uint16_t(machine::plane_offset(sx, sy));
            for (int p = 0; p < 4; ++p) {
                const uint8_t old = machine.vram_read(p, offset);
                machine.vram_write(p, offset, uint8_t((old & ~mask) | bits[p]));
            }
        }
    }
}

void set_palette_registers(machine::Machine& machine, const machine::Palette16& palette) {
    for (int i = 0; i < 16; ++i) machine::out_palette_entry(machine, uint8_t(i), palette[i]);
}

}  // namespace tools
