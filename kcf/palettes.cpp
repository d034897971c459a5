#include "kcf/palettes.h"

#include <algorithm>

#include "kcf/header.h"
#include "kcf/identify.h"
#include "kcf/levels.h"

namespace kcf {

namespace {

constexpr std::size_t set_entries = std::tuple_size_v<PaletteSet>;

// Reads a whole record: its head, as much as the buffer holds, stays in `work`; the rest of a
// longer record is read through a buffer of its own and dropped. The first 16 entries always
// lie in the head (at most 16 entries of 32 bytes).
bool read_record(std::FILE* file, WorkBuffer& work, uint32_t length) {
    uint32_t head = std::min<uint32_t>(length, work.size());
    if (std::fread(work.data(), 1, head, file) != head) return false;
    WorkBuffer skip;
    for (uint32_t remaining = length - head; remaining > 0;) {
        uint32_t part = std::min<uint32_t>(remaining, skip.size());
        if (std::fread(skip.data(), 1, part, file) != part) return false;
        remaining -= part;
    }
    return true;
}

void decode_set(const WorkBuffer& work, const KcfFormat& format, PaletteSet& row) {
    const uint32_t size = entry_bytes(format.bits);
    const std::size_t n = std::min<std::size_t>(format.colors, set_entries);
    for (std::size_t k = 0; k < n; ++k) row[k] = decode_entry(work.data() + k * size, format.bits);
}

}  // namespace

int kcf_read_palettes(std::span<PaletteSet> destination, std::FILE* file, WorkBuffer& work,
                      Layout layout, int16_t first, int16_t count) {
    KcfFormat format = old_layout;
    format.palettes = headerless_palettes(headerless_sets);
    if (layout == Layout::kissgs) {
        if (std::fread(work.data(), 1, header_size, file) != header_size) return 0;
        auto parsed =
            parse_kcf_header(std::span<const uint8_t, header_size>(work.data(), header_size));
        if (!parsed || !kcf_format_sound(*parsed)) return 0;
        format = *parsed;
    }
    int i = 0;
    for (; i < format.palettes; ++i) {
        if (!read_record(file, work, format.record_size())) break;
        // The chosen palettes fill rows from the destination on, also when first is negative.
        int row = i - std::max<int>(first, 0);
        if (i >= first && i - first < count && row < int(destination.size())) {
            decode_set(work, format, destination[row]);
        }
    }
    return i;
}

void kcf_encode_set(const PaletteSet& row, uint8_t bits, std::size_t colors, uint8_t* out) {
    const uint32_t size = entry_bytes(bits);
    for (std::size_t k = 0; k < std::min(colors, set_entries); ++k, out += size)
        encode_entry(row[k], bits, out);
}

int kcf_write_palettes(std::span<const PaletteSet> source, std::FILE* file, Layout layout) {
    KcfFormat format{.kissgs = layout == Layout::kissgs,
                     .bits = uint8_t(layout == Layout::kissgs ? 24 : 12),
                     .colors = set_entries,
                     .palettes = uint16_t(source.size())};
    if (format.kissgs) {
        KcfHeader header = make_kcf_header(format);
        if (std::fwrite(header.data(), 1, header.size(), file) != header.size()) return 1;
    }
    std::array<uint8_t, 3 * set_entries> record;
    const uint32_t length = format.record_size();
    for (const PaletteSet& row : source) {
        kcf_encode_set(row, format.bits, set_entries, record.data());
        if (std::fwrite(record.data(), 1, length, file) != length) return 1;
    }
    // Buffered bytes count as written only once they reached the file.
    return std::fflush(file) == 0 ? 0 : 1;
}

}  // namespace kcf
