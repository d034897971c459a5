#include "kiss/doll_palette.h"

#include "kcf/entry.h"
#include "kcf/shape.h"

namespace kiss {

namespace {

// A doll's palette file may hold any number of palettes without a header.
constexpr uint16_t headerless_limit = 0xffff;

}  // namespace

bool doll_palette(std::span<const uint8_t> bytes, int number, machine::Palette16& palette,
                  std::string& why) {
    const kcf::Shape shape = kcf::describe(bytes, headerless_limit);
    switch (shape.kind) {
        case kcf::FileKind::kissgs: {
            // Every palette the header counts must be there, of 16 or 256 colours.
            const bool whole = shape.sound() && shape.format->palettes > 0 &&
                               shape.records == shape.format->palettes;
            if (!whole || (shape.format->colors != 16 && shape.format->colors != 256)) {
                why = "is no KCF palette file (a KiSS header that is damaged or not a palette's)";
                return false;
            }
            break;
        }
        case kcf::FileKind::headerless:
            // A tail that is no whole palette is not read.
            break;
        case kcf::FileKind::not_kcf:
            why = "is no KCF palette file (shorter than one palette)";
            return false;
    }
    const kcf::KcfFormat& format = *shape.format;
    const int chosen = number < format.palettes ? number : 0;
    const uint8_t* entry =
        bytes.data() + shape.header_bytes() + std::size_t(chosen) * format.record_size();
    const uint32_t size = kcf::entry_bytes(format.bits);
    for (int i = 0; i < 16; ++i, entry += size) palette[i] = kcf::decode_entry(entry, format.bits);
    return true;
}

}  // namespace kiss
