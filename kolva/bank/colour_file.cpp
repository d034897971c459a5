#include "kolva/bank/colour_file.h"

#include <algorithm>

#include "kcf/shape.h"
#include "kolva/bank/kcf_palettes.h"
#include "kolva/bank/palette_files.h"

namespace kolva {

namespace {

bool holds_colours(const PaletteSet& set) {
    return std::any_of(set.begin(), set.end(), [](const BankCell& c) { return !is_empty(c); });
}

constexpr kcf::KcfFormat old_format = [] {
    kcf::KcfFormat format = kcf::old_layout;
    format.palettes = file_sets;
    return format;
}();
constexpr kcf::KcfFormat new_kissgs_format{
    .kissgs = true, .bits = 24, .colors = palette_entries, .palettes = file_sets};

// The cells of `set` into `record`, but those the record's bytes already give at the cell's
// depth: they keep their bytes, so that a 24-bit colour the user left alone is not cut to 4
// bits, nor a 12-bit entry its marks.
void encode_changed_entries(std::span<const BankCell> set, const kcf::KcfFormat& format,
                            uint8_t* record) {
    const uint32_t size = kcf::entry_bytes(format.bits);
    const std::size_t held = std::min<std::size_t>(format.colors, set.size());
    for (std::size_t k = 0; k < held; ++k, record += size) {
        const uint8_t depth = set[k] ? uint8_t(set[k].bits()) : uint8_t(4);
        if (decode_cell(record, format.bits, depth) != set[k])
            encode_cell(set[k], format.bits, record);
    }
}

}  // namespace

ColourFileShape read_shape(std::span<const uint8_t> bytes, const PaletteBank& bank) {
    ColourFileShape shape;
    // Only KCF files have a shape; a MAG picture's palette is no colour file's.
    const std::size_t head = std::min<std::size_t>(bytes.size(), sizeof(WorkBuffer));
    const PaletteFileKind kind = identify_palette_file(bytes.data(), head);
    if (kind != kcf_old_file && kind != kcf_kissgs_file) return {};
    const kcf::Shape described = kcf::describe(bytes, file_sets);
    if (!described.sound()) return {};
    const std::size_t at = described.header_bytes();
    std::copy_n(bytes.begin(), at, shape.header.begin());
    shape.palettes = int(described.records);
    shape.format = *described.format;
    shape.body.assign(bytes.begin() + long(at), bytes.end());
    std::copy(bank.begin() + 1, bank.end(), shape.rows.begin());
    return shape;
}

bool cut_short(const ColourFileShape& shape) {
    return shape.format.kissgs && shape.palettes > 0 && shape.palettes < shape.format.palettes;
}

int palettes_to_save(const ColourFileShape& shape, const PaletteBank& bank) {
    if (shape.palettes == 0) return file_sets;
    int palettes = shape.palettes;
    for (int set = file_sets; set > palettes; --set) {
        const PaletteSet& row = bank[set];
        if (row != shape.rows[set - 1] && holds_colours(row)) {
            palettes = set;
            break;
        }
    }
    return palettes;
}

std::vector<uint8_t> colour_file_bytes(const ColourFileShape& shape, const PaletteBank& bank,
                                       int16_t row, bool kissgs, int palettes) {
    const bool same_layout = shape.palettes > 0 && shape.format.kissgs == kissgs;
    kcf::KcfFormat format = same_layout ? shape.format : kissgs ? new_kissgs_format : old_format;
    // The editor reads an old-format file of at most 16 palettes.
    if (!kissgs) palettes = std::min<int>(palettes, file_sets);
    palettes = std::clamp(palettes, 0, 0xffff);
    std::vector<uint8_t> bytes;
    if (kissgs) {
        kcf::KcfHeader header = same_layout ? shape.header : kcf::make_kcf_header(format);
        // A header that counts more palettes than the file holds keeps its count.
        const int counted = same_layout ? std::max<int>(format.palettes, palettes) : palettes;
        kcf::set_kcf_palettes(header, uint16_t(counted));
        bytes.assign(header.begin(), header.end());
    }
    const std::size_t length = format.record_size();
    const std::size_t records = std::size_t(palettes) * length;
    // What the file held after its header stays, and a palette it did not have starts as zeros;
    // the rows the bank holds are laid over it. A fresh layout starts from nothing.
    const std::size_t at = bytes.size();
    if (same_layout) bytes.insert(bytes.end(), shape.body.begin(), shape.body.end());
    if (bytes.size() < at + records) bytes.resize(at + records, 0);
    for (int i = 0; i < palettes; ++i) {
        const int bank_row = row + i;
        if (bank_row < 0 || bank_row >= bank_rows) continue;
        uint8_t* record = bytes.data() + at + std::size_t(i) * length;
        if (same_layout && i < shape.palettes)
            encode_changed_entries(bank[std::size_t(bank_row)], format, record);
        else
            kcf_encode_set(bank[bank_row], format.bits, format.colors, record);
    }
    return bytes;
}

}  // namespace kolva

namespace kolva {

std::vector<uint8_t> wide_colour_file_bytes(const ColourFileShape& shape,
                                            std::span<const PaletteSet> rows,
                                            int16_t rows_per_palette) {
    std::vector<uint8_t> bytes(shape.header.begin(), shape.header.end());
    bytes.insert(bytes.end(), shape.body.begin(), shape.body.end());
    const std::size_t length = shape.format.record_size();
    const std::size_t per_palette = std::size_t(std::max<int16_t>(rows_per_palette, 1));
    std::vector<BankCell> cells;
    for (std::size_t i = 0; i < std::size_t(shape.palettes); ++i) {
        const std::size_t at = kcf::header_size + i * length;
        if ((i + 1) * per_palette > rows.size() || at + length > bytes.size()) break;
        cells.clear();
        for (std::size_t r = 0; r < per_palette; ++r)
            cells.insert(cells.end(), rows[i * per_palette + r].begin(),
                         rows[i * per_palette + r].end());
        encode_changed_entries(cells, shape.format, bytes.data() + at);
    }
    return bytes;
}

}  // namespace kolva
