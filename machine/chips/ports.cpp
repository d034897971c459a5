/*
 * Routes a port number and a byte to the chip state it acts on. A table built at compile time
 * gives each decoded port a write function and, for some, a read function; port_write and
 * port_read both find their entry through handler, and an undecoded port leaves the chips
 * untouched. Palette level writes, and mode writes that switch the screen, also set
 * screen_changed.
 */
#include "machine/chips/ports.h"

#include <array>

namespace machine {
namespace {

struct PortHandler {
    void (*write)(Chips&, uint8_t) = nullptr;  // null: not a port of the chips
    uint8_t (*read)(const Chips&) = nullptr;   // null: write-only
};

constexpr std::size_t decoded_ports = 0x100;  // every port the chips decode lies below this

// A level port reaches the palette of the screen shown.
template <uint8_t PaletteEntry::*Level16, uint8_t PaletteEntry256::*Level256>
void set_level(Chips& chips, uint8_t value) {
    // The 16-colour entry keeps only the low four bits, so 0x1f is stored as 15; the 256-colour
    // entry takes the whole byte.
    if (chips.crt.screen() == ScreenMode::colours256)
        chips.palette.current256().*Level256 = value;
    else
        chips.palette.current().*Level16 = value & 15;
    chips.screen_changed = true;
}

void write_mode2(Chips& chips, uint8_t value) {
    // Taken before the write, so that a write which leaves the screen mode as it was does not set
    // screen_changed.
    const ScreenMode was = chips.crt.screen();
    chips.crt.write_mode2(value);
    if (chips.crt.screen() != was) chips.screen_changed = true;
}

constexpr std::array<PortHandler, decoded_ports> port_table = [] {
    std::array<PortHandler, decoded_ports> t{};
    t[port_pic_command] = {[](Chips& c, uint8_t v) { c.pic.write_command(v); },
                           [](const Chips&) { return uint8_t(0); }};
    t[port_pic_mask] = {[](Chips& c, uint8_t v) { c.pic.mask = v; },
                        [](const Chips& c) { return c.pic.mask; }};
    t[port_vsync] = {[](Chips& c, uint8_t) { c.crt.vsync_armed = 1; }};
    t[port_mode_flip_flop_1] = {[](Chips& c, uint8_t v) { c.crt.write_mode1(v); }};
    t[port_mode_flip_flop_2] = {&write_mode2};
    t[port_grcg_mode] = {[](Chips& c, uint8_t v) { c.grcg.write_mode(v); }};
    t[port_grcg_tile] = {[](Chips& c, uint8_t v) { c.grcg.write_tile(v); }};
    t[port_display_page] = {[](Chips& c, uint8_t v) { c.crt.display_page = v; }};
    t[port_drawing_page] = {[](Chips& c, uint8_t v) { c.crt.drawing_page = v; }};
    t[port_palette_index] = {[](Chips& c, uint8_t v) { c.palette.index = v; }};
    t[port_palette_green] = {&set_level<&PaletteEntry::green, &PaletteEntry256::green>};
    t[port_palette_red] = {&set_level<&PaletteEntry::red, &PaletteEntry256::red>};
    t[port_palette_blue] = {&set_level<&PaletteEntry::blue, &PaletteEntry256::blue>};
    return t;
}();

const PortHandler* handler(uint16_t port) {
    // The range test comes first because a port has 16 bits: 0x17c would index past the table's
    // 256 entries. Only write is tested, so an entry with just a read would count as undecoded.
    if (port >= decoded_ports || !port_table[port].write) return nullptr;
    return &port_table[port];
}

}  // namespace

bool port_write(Chips& chips, uint16_t port, uint8_t value) {
    const PortHandler* h = handler(port);
    if (!h) return false;
    h->write(chips, value);
    return true;
}

std::optional<uint8_t> port_read(const Chips& chips, uint16_t port) {
    const PortHandler* h = handler(port);
    // A write-only port such as port_grcg_mode gives nothing, just as an undecoded one does.
    if (!h || !h->read) return std::nullopt;
    return h->read(chips);
}

}  // namespace machine
