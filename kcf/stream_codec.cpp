/*
 * Carries KCF headers and colours between a stream and 8-bit InColor values. read_kcf_header only
 * reads forward, so what it takes from a headerless file stays in the record buffer, and carried
 * counts it as colour data already read. The format it fills in gives the bits by which
 * decode_entries and encode_entries step through a record.
 */
#include "kcf/stream_codec.h"

#include <algorithm>

#include "kcf/entry.h"
#include "kcf/identify.h"
#include "kcf/levels.h"

namespace kcf {

int read_kcf_header(std::FILE* file, std::span<uint8_t> record, KcfInput& input) {
    const std::size_t magic = kcf_magic.size();
    if (record.size() < header_size || std::fread(record.data(), 1, magic, file) != magic) {
        return 1;
    }
    // With a limit of 0 no head can pass as headerless, so the four bytes answer only whether the
    // magic is there.
    if (identify(record.first(magic), 0).kind != FileKind::kissgs) {
        // fread waits for the bytes of a pipe until they are all there or the input ends.
        const std::size_t head = std::min<std::size_t>(
            record.size(), filter_headerless_palettes * old_layout.record_size());
        // The four bytes read for the magic are the first two colours here, so they count too: 4
        // and 60 more make 64 carried bytes, 2 palettes.
        input.carried = uint32_t(magic + std::fread(record.data() + magic, 1, head - magic, file));
        input.format = old_layout;
        input.format.palettes = headerless_palettes(filter_headerless_palettes, input.carried);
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
    const uint32_t size = entry_bytes(bits);
    for (uint32_t k = 0; k < colors; ++k, record += size) {
        const auto [red, green, blue] = read_entry(record, bits);
        if (bits == 12) {
            // Times 17 spreads a nibble over the byte: 8 gives 136 and 15 gives 255. The green
            // byte's high nibble goes to inherit, not into the colour.
            out[k] = InColor{.red = uint8_t(red * 17),
                             .green = uint8_t((green & 0x0f) * 17),
                             .blue = uint8_t(blue * 17),
                             .inherit = uint8_t(green >> 4)};
        } else {
            out[k] = InColor{.red = red, .green = green, .blue = blue};
        }
    }
}

void encode_entries(const InColor* colors_in, uint8_t bits, uint32_t colors, uint8_t* record) {
    const uint32_t size = entry_bytes(bits);
    for (uint32_t k = 0; k < colors; ++k, record += size) {
        const InColor& c = colors_in[k];
        // At 12 bits a level keeps its high nibble, and no mark is written.
        const StoredEntry stored =
            bits == 12
                ? StoredEntry{uint8_t(c.red >> 4), uint8_t(c.green >> 4), uint8_t(c.blue >> 4)}
                : StoredEntry{c.red, c.green, c.blue};
        // write_entry does not cut red and blue to nibbles, so the shifts above must: 136 goes in
        // as 8.
        write_entry(stored, bits, record);
    }
}

}  // namespace kcf
