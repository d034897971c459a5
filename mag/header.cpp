/*
 * Finds a MAG picture's header behind text of varying length and decodes the palette that follows
 * it. For a file in memory, find_header comes first: it checks the bounds and stores the start
 * from which the palette functions count. The stream reader does its own scan and needs no Header.
 */
#include "mag/header.h"

#include <algorithm>

namespace mag {
namespace {

// The 4-byte machine code follows the signature; the user name and the comment come after it.
constexpr std::size_t text_at = 12;
constexpr uint8_t comment_end = 0x1a;

// Low byte first: 0x80, 0x02 gives 0x0280, or 640. The caller must know that both bytes exist.
uint16_t word_at(std::span<const uint8_t> b, std::size_t at) {
    return uint16_t(b[at] | b[at + 1] << 8);
}
uint32_t dword_at(std::span<const uint8_t> b, std::size_t at) {
    return uint32_t(word_at(b, at)) | uint32_t(word_at(b, at + 2)) << 16;
}

}  // namespace

bool has_signature(std::span<const uint8_t> bytes) {
    return bytes.size() >= signature.size() &&
           std::equal(signature.begin(), signature.end(), bytes.begin());
}

bool find_header(std::span<const uint8_t> b, Header& h, std::string& error) {
    if (!has_signature(b)) {
        error = "is not a MAG picture";
        return false;
    }
    // The comment's end is sought first, so a zero byte within the text before it is not taken for
    // the header.
    std::size_t at = text_at;
    while (at < b.size() && b[at] != comment_end) ++at;
    while (at < b.size() && b[at] != 0x00) ++at;
    // A scan that finds nothing leaves `at` at or past the end, so this check catches that too.
    // `h` is filled only after it passes.
    if (at + header_size + palette_size > b.size()) {
        error = "is a damaged MAG picture: its header is cut short";
        return false;
    }
    h.start = at;
    h.screen_mode = b[at + 3];
    h.x_start = word_at(b, at + 4);
    h.y_start = word_at(b, at + 6);
    h.x_end = word_at(b, at + 8);
    h.y_end = word_at(b, at + 10);
    h.flag_a_offset = dword_at(b, at + 12);
    h.flag_b_offset = dword_at(b, at + 16);
    h.flag_b_size = dword_at(b, at + 20);
    h.pixel_offset = dword_at(b, at + 24);
    h.pixel_size = dword_at(b, at + 28);
    return true;
}

Palette decode_palette(std::span<const uint8_t, palette_size> bytes) {
    Palette palette;
    for (std::size_t k = 0; k < palette.size(); ++k)
        palette[k] = {machine::PaletteEntry::from_8bit(bytes[3 * k]),
                      machine::PaletteEntry::from_8bit(bytes[3 * k + 1]),
                      machine::PaletteEntry::from_8bit(bytes[3 * k + 2])};
    return palette;
}

Palette palette_after(std::span<const uint8_t> file, const Header& header) {
    // first() needs 48 bytes here, which find_header has already made sure of.
    return decode_palette(file.subspan(header.start + header_size).first<palette_size>());
}

bool palette256_after(std::span<const uint8_t> file, const Header& header,
                      machine::Palette256& palette) {
    const std::size_t at = header.start + header_size;
    // find_header vouches for only 48 palette bytes, so the full 768 need their own check.
    if (at + palette256_size > file.size()) return false;
    for (std::size_t k = 0; k < palette.size(); ++k)
        palette[k] = {file[at + 3 * k], file[at + 3 * k + 1], file[at + 3 * k + 2]};
    return true;
}

bool read_palette(std::span<const uint8_t> file, Palette& palette, std::string& error) {
    Header h;
    if (!find_header(file, h, error)) return false;
    palette = palette_after(file, h);
    return true;
}

bool read_palette(std::FILE* file, Palette& palette) {
    for (int c;;) {
        c = std::fgetc(file);
        if (c == EOF) return false;
        if (c == 0) break;
    }
    // The rest of the header and the whole palette are read before any of it is stored.
    std::array<uint8_t, header_size - 1 + palette_size> bytes;
    // The loop already consumed the header's first byte, so 31 + 48 = 79 bytes remain, the last 48
    // of them the palette.
    if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) return false;
    palette = decode_palette(std::span(bytes).last<palette_size>());
    return true;
}

}  // namespace mag
