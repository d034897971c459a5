// The screens of a test machine: switching to the packed screen of 256 colours as the host tool
// does, and reading either screen's colour numbers.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/chips/packed.h"
#include "machine/chips/ports.h"
#include "machine/host/machine.h"

namespace test_support {

inline void show_screen(machine::Machine& m, machine::ScreenMode screen) {
    m.outp(machine::port_mode_flip_flop_2, 0x07);  // the extended modes may change
    m.outp(machine::port_mode_flip_flop_2, screen == machine::ScreenMode::colours256 ? 0x21 : 0x20);
}

// The colour number of every pixel of the screen shown, row by row; the cursor must be hidden.
// The packed screen is read through the linear window, which is opened for it.
inline std::vector<int> colour_numbers(machine::Machine& m) {
    std::vector<int> out;
    out.reserve(machine::packed_bytes);
    if (m.screen_mode() == machine::ScreenMode::colours256) {
        std::vector<uint8_t> bytes(machine::packed_bytes);
        const uint8_t was_open = m.memory_read(machine::register_linear_window);
        m.memory_write(machine::register_linear_window, 1);
        m.linear_read(machine::linear_window, bytes.data(), machine::packed_bytes);
        m.memory_write(machine::register_linear_window, was_open);
        out.assign(bytes.begin(), bytes.end());
        return out;
    }
    for (int y = 0; y < machine::screen_height; ++y)
        for (int x = 0; x < machine::screen_width; ++x)
            out.push_back(machine::pixel_index(
                [&](int plane, uint16_t offset) { return m.vram_read(plane, offset); }, x, y));
    return out;
}

// Puts colour numbers on the screen shown, row by row; on the 16-colour screen only their low
// four bits. The cursor must be hidden.
inline void put_colour_numbers(machine::Machine& m, const std::vector<int>& numbers) {
    if (m.screen_mode() == machine::ScreenMode::colours256) {
        std::vector<uint8_t> bytes(numbers.begin(), numbers.end());
        const uint8_t was_open = m.memory_read(machine::register_linear_window);
        m.memory_write(machine::register_linear_window, 1);
        m.linear_write(machine::linear_window, bytes.data(), machine::packed_bytes);
        m.memory_write(machine::register_linear_window, was_open);
        return;
    }
    m.outp(machine::port_grcg_mode, 0x00);
    for (int plane = 0; plane < 4; ++plane) {
        for (int offset = 0; offset < machine::screen_bytes; ++offset) {
            uint8_t byte = 0;
            for (int bit = 0; bit < 8; ++bit)
                if (numbers[std::size_t(offset * 8 + bit)] & (1 << plane))
                    byte |= uint8_t(0x80 >> bit);
            m.vram_write(plane, uint16_t(offset), byte);
        }
    }
}

}  // namespace test_support
