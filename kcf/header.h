// The sizes of a KCF file's entries and records, and the 32-byte KISS/GS header that opens a
// file of the new layout.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace kcf {

// Bytes a colour entry takes: 2 at 12 bits, 3 at 24 bits.
constexpr uint32_t entry_bytes(uint8_t bits) {
    return (uint32_t(bits) + 7) >> 3;
}
constexpr uint32_t record_bytes(uint8_t bits, uint16_t colors) {
    return entry_bytes(bits) * colors;
}

constexpr std::array<uint8_t, 4> kcf_magic{'K', 'i', 'S', 'S'};
constexpr uint8_t palette_file_mark = 0x10;
constexpr uint32_t file_mark_at = 4;  // the header's byte that holds the file mark
constexpr uint32_t header_size = 32;

// The two layouts: headerless, or behind a KISS/GS header.
enum class Layout { old_format, kissgs };

// The shape of a KCF file: its layout, the size of a colour and of a palette, and how many
// palettes it holds. The old layout is 12 bits, 16 colours, headerless.
struct KcfFormat {
    bool kissgs = false;
    uint8_t bits = 12;
    uint16_t colors = 16;
    uint16_t palettes = 16;
    uint32_t record_size() const { return record_bytes(bits, colors); }
    bool operator==(const KcfFormat&) const = default;
};

// The header as it stands in the file: magic 0..3, file mark 4, bits per colour 5, colours per
// palette 8..9 and number of palettes 10..11 (low byte first), zeros in the reserved bytes.
using KcfHeader = std::array<uint8_t, header_size>;

KcfHeader make_kcf_header(const KcfFormat& format);
// Bits, colours and palettes of a header; nothing when the file mark is not a palette file's.
// The magic is the caller's to check, since it decides the layout before the header is read.
std::optional<KcfFormat> parse_kcf_header(std::span<const uint8_t, header_size> bytes);

// The number of palettes in a header, the other bytes left as they are.
void set_kcf_palettes(KcfHeader& header, uint16_t palettes);

}  // namespace kcf
