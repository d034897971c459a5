// The I/O ports of the chips, named once for every layer, and their decoding.
#pragma once

#include <cstdint>
#include <optional>

#include "machine/chips/chips.h"

namespace machine {

enum Port : uint16_t {
    port_pic_command = 0x00,  // 0x20 ends the interrupt in service
    port_pic_mask = 0x02,
    port_vsync = 0x64,  // any write arms the vertical-sync interrupt
    port_mode_flip_flop_1 = 0x68,
    port_mode_flip_flop_2 = 0x6a,
    port_grcg_mode = 0x7c,
    port_grcg_tile = 0x7e,
    port_display_page = 0xa4,
    port_drawing_page = 0xa6,
    port_palette_index = 0xa8,
    port_palette_green = 0xaa,
    port_palette_red = 0xac,
    port_palette_blue = 0xae,
};

constexpr uint8_t end_of_interrupt_command = 0x20;

// A write to a port the chips decode; false for any other port.
bool port_write(Chips& chips, uint16_t port, uint8_t value);
// A read of a port the chips decode for reading; nothing for any other port.
std::optional<uint8_t> port_read(const Chips& chips, uint16_t port);

}  // namespace machine
