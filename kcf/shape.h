// The one description of a KCF file, from its bytes: its layout, the shape of its palettes, the
// records it holds and what follows them. Every reader of the format takes it from here and
// adds only its own limits.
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

struct Shape {
    // "KiSS" first: the KISS/GS layout. Otherwise headerless when the bytes hold at least one
    // whole palette within the reader's limit, and else no KCF file.
    FileKind kind = FileKind::not_kcf;
    // KISS/GS: the header's bits, colours and the palettes it counts, nothing while the bytes cut
    // the header short or it is not a palette file's. Headerless: the old layout, its palettes
    // the whole ones the bytes hold up to the limit.
    std::optional<KcfFormat> format;
    // The whole records after the header, no more than the header counts (or the limit).
    uint32_t records = 0;
    // The bytes after those records: part of a record, a tail, or records past the count.
    std::size_t left_over = 0;

    std::size_t header_bytes() const { return kind == FileKind::kissgs ? header_size : 0; }
    // Records of colours: a format of 12 or 24 bits a colour and at least one colour a palette.
    // Other bits values and empty palettes make records that are no colours at all.
    bool sound() const;
};

// From the bytes of a file (the whole file, or as much as a first read gave), for a reader
// that takes at most `headerless_limit` palettes of a file without a header.
Shape describe(std::span<const uint8_t> bytes, uint16_t headerless_limit);

// What a reader that takes only whole palettes sees: a headerless file with bytes past its
// palettes (a tail, or palettes past the limit) is no KCF file.
FileKind identify(std::span<const uint8_t> head, uint16_t headerless_limit);

}  // namespace kcf
