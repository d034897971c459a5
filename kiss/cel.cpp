/*
 * Turns the bytes of a cel file into one colour number a pixel, from either layout and from 4 or 8
 * bits. read_cel_file loads the file up to a size limit and hands it to parse_cel, which checks
 * the header, then the sides, then the length before it unpacks a pixel, each check relying on
 * those before it. The first failure leaves its reason in why, and the caller's cel is replaced
 * only on success.
 */
#include "kiss/cel.h"

#include <algorithm>

#include "kcf/header.h"
#include "kiss/files.h"

namespace kiss {
namespace {

// A KiSS/GS cel opens with the KiSS header of a palette file, a cel's file mark in it.
constexpr uint8_t palette_cel_mark = 0x20, colour_cel_mark = 0x21;
constexpr std::size_t old_header = 4, kissgs_header = kcf::header_size;
// Room for the largest 32-bit cel, so that one is told apart from a file cut short.
constexpr std::size_t max_cel_file = kissgs_header + 4ull * max_cel_side * max_cel_side;

// Low byte first, giving 0 to 65535, so sizes and offsets never come out negative. The caller
// makes sure that both bytes exist.
int word_at(std::span<const uint8_t> bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8;
}

}  // namespace

bool parse_cel(std::span<const uint8_t> bytes, Cel& cel, std::string& why) {
    Cel result;
    std::size_t header = old_header;
    const bool kissgs = bytes.size() >= kcf::kcf_magic.size() &&
                        std::equal(kcf::kcf_magic.begin(), kcf::kcf_magic.end(), bytes.begin());
    if (kissgs) {
        if (bytes.size() < kissgs_header) {
            why = "is cut short in its header";
            return false;
        }
        const uint8_t mark = bytes[kcf::file_mark_at];
        result.bits = bytes[5];
        if (mark == kcf::palette_file_mark) {
            why = "is a palette file, not a cel";
            return false;
        }
        // Some writers mark 32-bit cels as palette cels; the depth tells them apart.
        const bool depth_known = result.bits == 4 || result.bits == 8 || result.bits == 32;
        // Mark 0x20 with 32 bits passes here and is refused further down with a reason of its own;
        // mark 0x21 with 8 bits is refused here.
        if ((mark != palette_cel_mark && mark != colour_cel_mark) || !depth_known ||
            (mark == colour_cel_mark && result.bits != 32)) {
            why = "is no cel (a KiSS header of mark " + std::to_string(mark) + " and " +
                  std::to_string(result.bits) + " bits a pixel)";
            return false;
        }
        result.width = word_at(bytes, 8);
        result.height = word_at(bytes, 10);
        result.x_offset = word_at(bytes, 12);
        result.y_offset = word_at(bytes, 14);
        header = kissgs_header;
    } else {
        if (bytes.size() < old_header) {
            why = "is cut short in its header";
            return false;
        }
        // The old header holds nothing but the two sides, so bits stays 4 and the offsets stay 0,
        // the defaults of Cel.
        result.width = word_at(bytes, 0);
        result.height = word_at(bytes, 2);
    }
    // Without this an empty cel would leave max_element below with no element to read.
    if (result.width == 0 || result.height == 0) {
        why = "has a width or height of 0";
        return false;
    }
    if (result.width > max_cel_side || result.height > max_cel_side) {
        why = "is larger than 4096 pixels a side (" + std::to_string(result.width) + " x " +
              std::to_string(result.height) + ")";
        return false;
    }
    // A 4-bit row starts on a whole byte: a width of 5 takes 3 bytes, and the last low nibble is
    // not used.
    const std::size_t row_bytes = result.bits == 4   ? (std::size_t(result.width) + 1) / 2
                                  : result.bits == 8 ? std::size_t(result.width)
                                                     : 4 * std::size_t(result.width);
    // Too few bytes fail, while bytes past the last row are ignored.
    if (bytes.size() < header + row_bytes * result.height) {
        why = "is cut short: " + std::to_string(result.width) + " x " +
              std::to_string(result.height) + " pixels need " +
              std::to_string(header + row_bytes * result.height) + " bytes, it has " +
              std::to_string(bytes.size());
        return false;
    }
    if (result.bits == 32) {
        why =
            "is a 32-bit cel: its pixels are colours of their own, not colour numbers, and a "
            "screen of 16 or 256 colours shows only colour numbers";
        return false;
    }
    result.pixels.resize(std::size_t(result.width) * result.height);
    for (int y = 0; y < result.height; ++y) {
        const uint8_t* row = bytes.data() + header + row_bytes * y;
        uint8_t* out = result.pixels.data() + std::size_t(y) * result.width;
        if (result.bits == 8) {
            std::copy_n(row, result.width, out);
            continue;
        }
        // The left pixel of a pair is the high nibble: a byte 0x3a gives 3 at an even x and 10 at
        // the odd x after it.
        for (int x = 0; x < result.width; ++x)
            out[x] = uint8_t(x & 1 ? row[x / 2] & 15 : row[x / 2] >> 4);
    }
    result.highest = *std::max_element(result.pixels.begin(), result.pixels.end());
    cel = std::move(result);
    return true;
}

bool read_cel_file(const std::filesystem::path& path, Cel& cel, std::string& why) {
    std::vector<uint8_t> bytes;
    // The && keeps parse_cel off bytes that failed to load, so it cannot overwrite the reason for
    // that failure.
    return read_bytes(path, max_cel_file, bytes, why) && parse_cel(bytes, cel, why);
}

}  // namespace kiss
