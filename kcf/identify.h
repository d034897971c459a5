// What the first bytes of a file say it is, and how many palettes a headerless file holds.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "kcf/header.h"

namespace kcf {

// A palette of the old layout: 16 colours of 12 bits.
constexpr KcfFormat old_layout{.kissgs = false, .bits = 12, .colors = 16, .palettes = 0};

// How many palettes a reader takes from a headerless file of `size` bytes when it takes at
// most `limit`: the file's whole palettes, up to the limit. The size of a stream is not known
// before it ends: it is read for `limit` palettes and stops where its bytes do.
constexpr uint16_t headerless_palettes(uint16_t limit,
                                       std::optional<std::size_t> size = std::nullopt) {
    if (!size) return limit;
    return uint16_t(std::min<std::size_t>(*size / old_layout.record_size(), limit));
}

enum class FileKind { not_kcf, kissgs, headerless };

struct Identity {
    FileKind kind = FileKind::not_kcf;
    // KISS/GS: the header's shape, nothing while the bytes cut it short or it is not a palette
    // file's. Headerless: the old layout with the palettes the bytes hold.
    std::optional<KcfFormat> format;
};

// From the first bytes of a file (the whole file, or as much as a first read gave): "KiSS"
// starts the KISS/GS layout; otherwise the bytes are a headerless file when they are whole
// palettes of the old layout, 1 to `headerless_limit` of them, and else no KCF file. Readers
// that take any other head as the old layout ask only for the KISS/GS kind.
Identity identify(std::span<const uint8_t> head, uint16_t headerless_limit);

}  // namespace kcf
