/*
 * Tells a file's layout from its first bytes: the magic decides first, and only without it does
 * the size count.
 */
#include "kcf/identify.h"

#include <algorithm>

namespace kcf {

Identity identify(std::span<const uint8_t> head, uint16_t headerless_limit) {
    if (head.size() >= kcf_magic.size() &&
        std::equal(kcf_magic.begin(), kcf_magic.end(), head.begin())) {
        Identity identity{.kind = FileKind::kissgs, .format = std::nullopt};
        if (head.size() >= header_size)
            identity.format = parse_kcf_header(head.first<header_size>());
        return identity;
    }
    const uint16_t palettes = headerless_palettes(headerless_limit, head.size());
    // At a limit of 4, 64 bytes match as 2 palettes of 32; 70 bytes also give 2 but leave 6 over
    // and are refused.
    if (palettes == 0 || std::size_t(palettes) * old_layout.record_size() != head.size()) return {};
    KcfFormat format = old_layout;
    format.palettes = palettes;
    return {.kind = FileKind::headerless, .format = format};
}

}  // namespace kcf
