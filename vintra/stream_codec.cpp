/*
 * Translates between KCF palette bytes and InColor arrays, and handles the header in front of
 * them. read_kcf_header runs first and fills KcfInput; when it reports carried bytes, they have
 * already left the stream and must be taken from the record buffer. Decoding widens 12-bit levels
 * to 8 bits and encoding narrows them again, so the code in between sees one scale for either
 * entry size.
 */
#include "vintra/stream_codec.h"

#include <algorithm>

#include "kcf/entry.h"
#include "kcf/shape.h"

namespace vintra {

namespace {

using FourBit = machine::PaletteEntry;

}  // namespace

int read_kcf_header(std::FILE* file, std::span<uint8_t> record, KcfInput& input) {
    const std::size_t magic = kcf::kcf_magic.size();
    if (record.size() < kcf::header_size || std::fread(record.data(), 1, magic, file) != magic) {
        return 1;
    }
    // The old layout has no header, so the bytes just read as magic are already palette data: they
    // stay at the start of the record and count in carried.
    if (kcf::describe(record.first(magic), 0).kind != kcf::FileKind::kissgs) {
        // fread waits for the bytes of a pipe until they are all there or the input ends.
        const std::size_t head =
            std::min<std::size_t>(record.size(), filter_palettes * kcf::old_layout.record_size());
        input.carried = uint32_t(magic + std::fread(record.data() + magic, 1, head - magic, file));
        input.format = kcf::old_layout;
        // With 32-byte palettes, an input of 70 bytes gives two palettes here, while carried stays
        // 70.
        input.format.palettes =
            uint16_t(kcf::describe(record.first(input.carried), filter_palettes).records);
        return 0;
    }
    const std::size_t rest = kcf::header_size - magic;
    if (std::fread(record.data() + magic, 1, rest, file) != rest) return 1;
    const kcf::Shape shape = kcf::describe(record.first<kcf::header_size>(), 0);
    if (!shape.format) return 1;
    input.format = *shape.format;
    input.carried = 0;
    return 0;
}

int write_kcf_header(std::FILE* file, const kcf::KcfFormat& output) {
    if (!output.kissgs) return 0;
    kcf::KcfHeader header = kcf::make_kcf_header(output);
    return std::fwrite(header.data(), 1, header.size(), file) == header.size() ? 0 : 1;
}

void decode_entries(const uint8_t* record, uint8_t bits, uint32_t colors, InColor* out) {
    const uint32_t size = kcf::entry_bytes(bits);
    for (uint32_t k = 0; k < colors; ++k, record += size) {
        const auto [red, green, blue] = kcf::read_entry(record, bits);
        if (bits == 12) {
            // The green byte's high nibble, which holds no level, is the inherit mark.
            const machine::PaletteEntry levels = kcf::decode_entry(record, bits);
            out[k] = InColor{.red = FourBit::to_8bit(levels.red),
                             .green = FourBit::to_8bit(levels.green),
                             .blue = FourBit::to_8bit(levels.blue),
                             .inherit = uint8_t(green >> 4)};
        } else {
            // inherit keeps its default of 0, so an entry that is not 12-bit always brings its own
            // colour.
            out[k] = InColor{.red = red, .green = green, .blue = blue};
        }
    }
}

// The inherit field is ignored: an entry still marked goes out with its own levels, so inherited
// colours must be filled in beforehand.
void encode_entries(const InColor* colors_in, uint8_t bits, uint32_t colors, uint8_t* record) {
    const uint32_t size = kcf::entry_bytes(bits);
    for (uint32_t k = 0; k < colors; ++k, record += size) {
        const InColor& c = colors_in[k];
        // At 12 bits a level keeps its high nibble, and no mark is written.
        const kcf::StoredEntry stored =
            bits == 12 ? kcf::StoredEntry{FourBit::from_8bit(c.red), FourBit::from_8bit(c.green),
                                          FourBit::from_8bit(c.blue)}
                       : kcf::StoredEntry{c.red, c.green, c.blue};
        kcf::write_entry(stored, bits, record);
    }
}

}  // namespace vintra
