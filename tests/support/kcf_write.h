// Writing KCF files of bank rows, for tests that need a file of given palettes.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <span>

#include "kcf/header.h"
#include "kolva/bank/kcf_palettes.h"

namespace test_support {

// Writes one record for every row of `source`, behind a header in the KISS/GS layout (24 bits)
// or headerless at 12 bits. Returns 0 when every byte reached the file, 1 at the first short
// write (the file then holds what came before it).
inline int kcf_write_palettes(std::span<const kolva::PaletteSet> source, std::FILE* file,
                              kcf::Layout layout) {
    const kcf::KcfFormat format{.kissgs = layout == kcf::Layout::kissgs,
                                .bits = uint8_t(layout == kcf::Layout::kissgs ? 24 : 12),
                                .colors = kolva::palette_entries,
                                .palettes = uint16_t(source.size())};
    if (format.kissgs) {
        const kcf::KcfHeader header = kcf::make_kcf_header(format);
        if (std::fwrite(header.data(), 1, header.size(), file) != header.size()) return 1;
    }
    std::array<uint8_t, 3 * kolva::palette_entries> record;
    const uint32_t length = format.record_size();
    for (const kolva::PaletteSet& row : source) {
        kolva::kcf_encode_set(row, format.bits, kolva::palette_entries, record.data());
        if (std::fwrite(record.data(), 1, length, file) != length) return 1;
    }
    // Buffered bytes count as written only once they reached the file.
    return std::fflush(file) == 0 ? 0 : 1;
}

}  // namespace test_support
