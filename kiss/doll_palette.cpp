#include "kiss/doll_palette.h"

#include "kcf/entry.h"
#include "kcf/identify.h"

namespace kiss {

bool doll_palette(std::span<const uint8_t> bytes, int number, machine::Palette16& palette,
                  std::string& why) {
    // A doll's palette file may hold any number of palettes without a header.
    constexpr uint16_t headerless_limit = 0xffff;
    const kcf::Identity identity = kcf::identify(bytes, headerless_limit);
    kcf::KcfFormat format = kcf::old_layout;
    std::size_t header = 0;
    if (identity.kind == kcf::FileKind::kissgs) {
        const std::optional<kcf::KcfFormat>& parsed = identity.format;
        if (!parsed || (parsed->bits != 12 && parsed->bits != 24) ||
            (parsed->colors != 16 && parsed->colors != 256) || parsed->palettes == 0 ||
            bytes.size() <
                kcf::header_size + std::size_t(parsed->palettes) * parsed->record_size()) {
            why = "is no KCF palette file (a KiSS header that is damaged or not a palette's)";
            return false;
        }
        format = *parsed;
        header = kcf::header_size;
    } else {
        // The old layout: no header, 16 colours of 12 bits a palette; a tail that is no whole
        // palette is not read.
        format.palettes = kcf::headerless_palettes(headerless_limit, bytes.size());
        if (format.palettes == 0) {
            why = "is no KCF palette file (shorter than one palette)";
            return false;
        }
    }
    const int chosen = number < format.palettes ? number : 0;
    const uint8_t* entry = bytes.data() + header + std::size_t(chosen) * format.record_size();
    const uint32_t size = kcf::entry_bytes(format.bits);
    for (int i = 0; i < 16; ++i, entry += size) {
        // The palette takes 4-bit levels; the marks of a 12-bit green byte are not a level.
        const machine::PaletteEntry c = kcf::decode_entry(entry, format.bits);
        palette[i] = {uint8_t(c.green & 15), c.red, c.blue};
    }
    return true;
}

}  // namespace kiss
