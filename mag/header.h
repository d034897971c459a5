// The head of a MAG picture: its signature, its 32-byte header and the palette that follows the
// header (16 colours, or 256 in a 256-colour picture).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "machine/chips/palette.h"

namespace mag {

constexpr std::string_view signature{"MAKI02  "};
constexpr std::size_t header_size = 32;
constexpr std::size_t palette_size = 48;  // 16 colours, green, red, blue, 8 bits each
constexpr std::size_t palette256_size = 768;

// The header's screen mode: bit 0 a picture of 200-line lines, bit 7 one of 256 colours.
constexpr uint8_t mode_200_lines = 0x01;
constexpr uint8_t mode_256_colours = 0x80;

using Palette = machine::Palette16;

bool has_signature(std::span<const uint8_t> bytes);

// The header's fields; its offsets count from `start`, the header's first byte in the file.
struct Header {
    std::size_t start = 0;
    uint8_t screen_mode = 0;
    uint16_t x_start = 0, y_start = 0, x_end = 0, y_end = 0;
    uint32_t flag_a_offset = 0, flag_b_offset = 0, flag_b_size = 0;
    uint32_t pixel_offset = 0, pixel_size = 0;
};

// The header of a whole file: it begins at the first zero byte after the comment's end
// (0x1a), and the palette must follow it whole. False with a message otherwise.
bool find_header(std::span<const uint8_t> file, Header& header, std::string& error);

// Each 8-bit level keeps its high nibble.
Palette decode_palette(std::span<const uint8_t, palette_size> bytes);

// The first 16 colours of the palette behind a header that find_header found in `file`.
Palette palette_after(std::span<const uint8_t> file, const Header& header);

// The whole palette of a 256-colour picture behind its header, at 8 bits a level; false when
// the file ends before it does.
bool palette256_after(std::span<const uint8_t> file, const Header& header,
                      machine::Palette256& palette);

// The palette of a whole file, behind its header (find_header).
bool read_palette(std::span<const uint8_t> file, Palette& palette, std::string& error);

// The palette of the picture `file` from its current position, its first byte, read as a
// stream: the header begins at the first zero byte. False when the file ends before the palette
// is whole; `palette` is then left as it was.
bool read_palette(std::FILE* file, Palette& palette);

}  // namespace mag
