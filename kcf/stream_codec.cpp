/*
 * Moves KCF headers over a stream and converts colour records in memory to and from InColor at
 * 8-bit levels. The header read comes first: it settles the entry size and how much of the first
 * record has already left the stream. Entry coding has one path for 12 bits and another, by whole
 * bytes, for other depths.
 */
#include "kcf/stream_codec.h"

#include "kcf/levels.h"

namespace kcf {

int read_kcf_header(std::FILE* file, std::span<uint8_t> record, KcfInput& input) {
    const std::size_t magic = kcf_magic.size();
    if (record.size() < header_size || std::fread(record.data(), 1, magic, file) != magic) {
        return 1;
    }
    if (!has_kcf_magic(record)) {
        input.format = KcfFormat{.kissgs = false, .bits = 12, .colors = 16, .palettes = 10};
        // Without a header the 4 bytes just read are the first two colour entries, and 28 of the
        // record's 32 bytes still stand in the stream.
        input.carried = magic;
        return 0;
    }
    const std::size_t rest = header_size - magic;
    if (std::fread(record.data() + magic, 1, rest, file) != rest) return 1;
    auto parsed = parse_kcf_header(record.first<header_size>());
    if (!parsed) return 1;
    input.format = *parsed;
    input.carried = 0;
    return 0;
}

int write_kcf_header(std::FILE* file, const KcfFormat& output) {
    if (!output.kissgs) return 0;
    KcfHeader header = make_kcf_header(output);
    return std::fwrite(header.data(), 1, header.size(), file) == header.size() ? 0 : 1;
}

void decode_entries(const uint8_t* record, uint8_t bits, uint32_t colors, InColor* out) {
    if (bits == 12) {
        for (uint32_t k = 0; k < colors; ++k, record += 2) {
            // Multiplying by 17 repeats the nibble, so level 10 becomes 0xAA and 15 becomes 255.
            out[k] = InColor{.red = uint8_t((record[0] >> 4) * 17),
                             .green = uint8_t((record[1] & 0x0f) * 17),
                             .blue = uint8_t((record[0] & 0x0f) * 17),
                             .inherit = uint8_t(record[1] >> 4)};
        }
        return;
    }
    const uint32_t size = entry_bytes(bits);
    if (size >= 3) {
        for (uint32_t k = 0; k < colors; ++k, record += size) {
            out[k] = InColor{.red = record[0], .green = record[1], .blue = record[2]};
        }
        return;
    }
    // Fewer than three bytes an entry are left here: 16 bits give red and green with blue 0, and 0
    // bits give black without reading anything.
    for (uint32_t k = 0; k < colors; ++k, record += size) {
        uint8_t bytes[3] = {};
        for (uint32_t j = 0; j < size; ++j) bytes[j] = record[j];
        out[k] = InColor{.red = bytes[0], .green = bytes[1], .blue = bytes[2]};
    }
}

void encode_entries(const InColor* colors_in, uint8_t bits, uint32_t colors, uint8_t* record) {
    if (bits == 12) {
        for (uint32_t k = 0; k < colors; ++k, record += 2) {
            const InColor& c = colors_in[k];
            // The high nibble of each level survives: red 0xAB and blue 0xCD pack to 0xAC. The
            // inherit mark is not written, as the green byte's high nibble comes out 0.
            record[0] = uint8_t((c.red & 0xf0) | (c.blue >> 4));
            record[1] = uint8_t(c.green >> 4);
        }
        return;
    }
    const uint32_t size = entry_bytes(bits);
    if (size == 3) {
        for (uint32_t k = 0; k < colors; ++k, record += 3) {
            record[0] = colors_in[k].red;
            record[1] = colors_in[k].green;
            record[2] = colors_in[k].blue;
        }
        return;
    }
    for (uint32_t k = 0; k < colors; ++k, record += size) {
        const uint8_t bytes[3] = {colors_in[k].red, colors_in[k].green, colors_in[k].blue};
        for (uint32_t j = 0; j < size; ++j) record[j] = j < 3 ? bytes[j] : 0;
    }
}

}  // namespace kcf
