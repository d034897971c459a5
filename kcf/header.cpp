/*
 * Builds, parses and patches the 32-byte header as raw bytes. Both directions share one set of
 * offsets and one pair of 16-bit helpers, so what make_kcf_header writes, parse_kcf_header reads
 * back.
 */
#include "kcf/header.h"

#include <algorithm>

namespace kcf {

namespace {

constexpr int bits_at = 5;
constexpr int colors_at = 8;
constexpr int palettes_at = 10;

// Stores the low byte first whatever the host's byte order: 300 (0x012c) becomes 2c 01.
void put_u16(KcfHeader& bytes, int at, uint16_t value) {
    bytes[at] = uint8_t(value & 0xff);
    bytes[at + 1] = uint8_t(value >> 8);
}

uint16_t get_u16(std::span<const uint8_t, header_size> bytes, int at) {
    return uint16_t(bytes[at] | (bytes[at + 1] << 8));
}

}  // namespace

KcfHeader make_kcf_header(const KcfFormat& format) {
    KcfHeader bytes{};
    std::copy(kcf_magic.begin(), kcf_magic.end(), bytes.begin());
    bytes[file_mark_at] = palette_file_mark;
    bytes[bits_at] = format.bits;
    put_u16(bytes, colors_at, format.colors);
    put_u16(bytes, palettes_at, format.palettes);
    return bytes;
}

// Only the file mark is judged here; bits, colours and palettes pass through unchecked, 0
// included.
std::optional<KcfFormat> parse_kcf_header(std::span<const uint8_t, header_size> bytes) {
    if (bytes[file_mark_at] != palette_file_mark) return std::nullopt;
    return KcfFormat{.kissgs = true,
                     .bits = bytes[bits_at],
                     .colors = get_u16(bytes, colors_at),
                     .palettes = get_u16(bytes, palettes_at)};
}

void set_kcf_palettes(KcfHeader& header, uint16_t palettes) {
    put_u16(header, palettes_at, palettes);
}

}  // namespace kcf
