// Machine images for the runs: the screen in colour columns, the driver's block, read-backs.
#include <cstdio>
#include <string>
#include <vector>

#include "driver_block.h"
#include "fixtures.h"
#include "kolva/bank/palette_store.h"
#include "machine/chips/packed.h"
#include "machine/chips/ports.h"
#include "machine/host/hue98_driver.h"
#include "machine/host/machine.h"
#include "machine/host/palette_ports.h"

namespace fixtures {

namespace {

using PaletteSet = machine::Palette16;  // the driver's palette
using namespace kolva::testing;

PaletteSet driver_palette() {
    PaletteSet p;
    // The levels stand in the order green, red, blue, so entry i has green 15 - i, red i and blue
    // i / 2. Entry 1 would be 14, 1, 0 and is replaced below.
    for (uint8_t i = 0; i < 16; ++i) p[i] = {uint8_t(15 - i), i, uint8_t(i / 2)};
    p[1] = {15, 9, 1};
    return p;
}

void draw_colour_columns(machine::Machine& m) {
    for (int y = 0; y < machine::screen_height; ++y) {
        for (int colour = 0; colour < 16; ++colour) {
            for (int plane = 0; plane < 4; ++plane) {
                // One byte in a plane covers eight pixels, and bit p of the colour decides plane
                // p: colour 5 fills planes 0 and 2. The sixteen colours take up the left 128
                // pixels of a row.
                uint8_t bits = (colour >> plane) & 1 ? 0xff : 0x00;
                m.vram_write(plane, uint16_t(machine::plane_offset(8 * colour, y)), bits);
            }
        }
    }
}

void set_registers(machine::Machine& m, const PaletteSet& p) {
    for (uint8_t i = 0; i < 16; ++i) machine::out_palette_entry(m, i, p[i]);
}

// Entry i of the 256-colour driver: green i, red 255 - i, blue i / 2.
machine::Palette256 driver_palette256() {
    machine::Palette256 p;
    for (int i = 0; i < 256; ++i)
        p[std::size_t(i)] = {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)};
    return p;
}

// The 256-colour screen with colour i in pixel columns 8i to 8i + 7, its registers at the
// driver's palette.
void show_colour_columns256(machine::Machine& m) {
    m.outp(machine::port_mode_flip_flop_2, 0x07);
    m.outp(machine::port_mode_flip_flop_2, 0x21);
    // The window is opened for the row copies and closed again afterwards, so the saved image does
    // not keep it open.
    m.memory_write(machine::register_linear_window, 1);
    std::vector<uint8_t> row(machine::packed_row_bytes);
    // One row is built and copied to every line. At eight pixels a colour, 640 pixels show colours
    // 0 to 79; the other entries exist only in the registers.
    for (int x = 0; x < machine::screen_width; ++x) row[std::size_t(x)] = uint8_t(x / 8);
    for (int y = 0; y < machine::screen_height; ++y)
        m.linear_write(machine::linear_window + uint32_t(y) * machine::packed_row_bytes, row.data(),
                       machine::packed_row_bytes);
    m.memory_write(machine::register_linear_window, 0);
    const machine::Palette256 p = driver_palette256();
    for (int i = 0; i < 256; ++i) machine::out_palette_entry256(m, uint8_t(i), p[std::size_t(i)]);
}

}  // namespace

int make_image(const std::string& image, const std::string& kind) {
    machine::Machine m;
    m.end_program();  // the image holds only what stays resident
    draw_colour_columns(m);
    PaletteSet palette = driver_palette();
    // The registers get the unscaled palette while the block below says brightness 50, so a reader
    // can tell which of the two a value came from.
    set_registers(m, palette);

    DriverBlock d{.brightness = 50, .palette = palette};
    if (kind == "owner0") d.owner = 0;
    if (kind == "nozero") d.signature_zero = false;
    if (kind == "last") d.last_in_chain = true;
    // This comes after the 16-colour drawing and replaces both the screen and the registers.
    if (kind == "driver256") show_colour_columns256(m);
    if (kind != "none") {
        // A hole at the bottom keeps room for the program when the driver takes the rest.
        uint16_t hole = m.dos_allocate(0x3000);
        uint16_t before = m.dos_allocate(16);
        // In a DOS memory control block the word at offset 1 names the owner. The small block is
        // given a resident owner and stays allocated between the hole and the driver.
        write_word(control_block(m, before) + 1, resident_owner);
        std::string error;
        // The two installers report failure differently, one with a null pointer and the other
        // with 0. Only the first fills in `error`, so the message may end without a reason.
        const bool installed =
            kind == "driver256"
                ? !machine::install_hue98(m, {d.brightness, palette, driver_palette256()}, error)
                       .is_null()
                : install_driver_block(m, d) != 0;
        if (hole == 0 || !installed) {
            std::fprintf(stderr, "no memory for the driver's block %s\n", error.c_str());
            return 1;
        }
        m.dos_free(hole);
    }
    std::string error;
    if (!m.save_image(image, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}

int print_palette(const std::string& image) {
    machine::Machine m;
    std::string error;
    if (!m.load_image(image, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::vector<uint32_t> pixels(machine::screen_width * machine::screen_height);
    // The palette is read from the rendered picture and not from the registers, so it shows the
    // colours as they reach the screen.
    m.render_rgba(pixels.data());
    for (int colour = 0; colour < 16; ++colour) {
        uint32_t argb = pixels[size_t(8 * colour)];
        // Dividing by 17 turns a byte back into a level from 0 to 15: 153 / 17 = 9. The shifts 8,
        // 16 and 0 pick green, red and blue, the order in which they are printed.
        auto level = [&](int shift) { return int((argb >> shift) & 0xff) / 17; };
        std::printf("%d %d %d\n", level(8), level(16), level(0));
    }
    return 0;
}

int print_driver(const std::string& image) {
    machine::Machine m;
    std::string error;
    if (!m.load_image(image, error)) return std::fprintf(stderr, "%s\n", error.c_str()), 1;
    kolva::PaletteStore store{m};
    // The search result has to be stored in the store first, because resident_palette() takes no
    // argument and reads the driver found here. The null check comes before that read.
    store.resident = store.find_resident_palette();
    if (store.resident.is_null())
        return std::fprintf(stderr, "no driver in %s\n", image.c_str()), 1;
    for (const machine::PaletteEntry& c : store.resident_palette())
        std::printf("%d %d %d\n", c.green, c.red, c.blue);
    return 0;
}

}  // namespace fixtures
