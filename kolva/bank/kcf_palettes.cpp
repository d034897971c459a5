#include "kolva/bank/kcf_palettes.h"

#include <algorithm>

#include "kcf/entry.h"
#include "kcf/shape.h"

namespace kolva {

BankCell decode_cell(const uint8_t* entry, uint8_t bits, uint8_t depth) {
    if (kcf::marked_empty(entry, bits)) return empty_cell;
    if (depth == 8) return kcf::decode_entry_8bit(entry, bits);
    return kcf::decode_entry(entry, bits);
}

void encode_cell(const BankCell& cell, uint8_t bits, uint8_t* entry) {
    if (is_empty(cell)) {
        kcf::encode_empty(bits, entry);
    } else if (cell.bits() == 8) {
        kcf::encode_entry_8bit(cell.entry256(), bits, entry);
    } else {
        kcf::encode_entry(cell.entry(), bits, entry);
    }
}

namespace {

// Reads a whole record: its head, as much as the buffer holds, stays in `work`; the rest of a
// longer record is read through a buffer of its own and dropped. The first 16 entries always
// lie in the head (at most 16 entries of 32 bytes), and so do the 256 of a 24-bit record.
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

// Colours `first` .. `first` + 15 of the record in `work` into `row`, as far as the record and
// the head it left in `work` hold them; the entries beyond keep what they held.
void decode_row(const WorkBuffer& work, const kcf::KcfFormat& format, uint8_t depth,
                std::size_t first, PaletteSet& row) {
    const uint32_t size = kcf::entry_bytes(format.bits);
    const std::size_t held = std::min<std::size_t>(format.colors, work.size() / size);
    for (std::size_t k = 0; k < row.size() && first + k < held; ++k)
        row[k] = decode_cell(work.data() + (first + k) * size, format.bits, depth);
}

// Reads the header, when the layout has one, and then each whole record into `work`, handing
// its number and the format to `take`; the number of whole records, or 0 for a header the
// reader refuses.
template <class Take>
int read_records(std::FILE* file, WorkBuffer& work, kcf::Layout layout, Take take) {
    kcf::KcfFormat format = kcf::old_layout;
    format.palettes = kcf::headerless_palettes(file_sets);
    if (layout == kcf::Layout::kissgs) {
        if (std::fread(work.data(), 1, kcf::header_size, file) != kcf::header_size) return 0;
        const kcf::Shape shape =
            kcf::describe(std::span<const uint8_t>(work.data(), kcf::header_size), file_sets);
        if (shape.kind != kcf::FileKind::kissgs || !shape.sound()) return 0;
        format = *shape.format;
    }
    int i = 0;
    for (; i < format.palettes; ++i) {
        if (!read_record(file, work, format.record_size())) break;
        take(i, format);
    }
    return i;
}

}  // namespace

int kcf_read_palettes(std::span<PaletteSet> destination, std::FILE* file, WorkBuffer& work,
                      kcf::Layout layout, int16_t first, int16_t count, uint8_t depth) {
    return read_records(file, work, layout, [&](int i, const kcf::KcfFormat& format) {
        // The chosen palettes fill rows from the destination on, also when first is negative.
        const int row = i - std::max<int>(first, 0);
        if (i >= first && i - first < count && row < int(destination.size()))
            decode_row(work, format, depth, 0, destination[std::size_t(row)]);
    });
}

int kcf_read_wide_palettes(std::vector<PaletteSet>& rows, int16_t rows_per_palette, std::FILE* file,
                           WorkBuffer& work, kcf::Layout layout, uint8_t depth, int limit) {
    rows.clear();
    return read_records(file, work, layout, [&](int i, const kcf::KcfFormat& format) {
        if (i >= limit) return;
        for (int16_t r = 0; r < rows_per_palette; ++r) {
            PaletteSet row{};
            decode_row(work, format, depth, std::size_t(r) * palette_entries, row);
            rows.push_back(row);
        }
    });
}

void kcf_encode_set(const PaletteSet& row, uint8_t bits, std::size_t colors, uint8_t* out) {
    const uint32_t size = kcf::entry_bytes(bits);
    for (std::size_t k = 0; k < std::min(colors, row.size()); ++k, out += size)
        encode_cell(row[k], bits, out);
}

}  // namespace kolva
