#include "kolva/bank/colour_file.h"

#include <algorithm>
#include <span>

#include "kcf/identify.h"
#include "kcf/palettes.h"
#include "kolva/bank/palette_files.h"

namespace kolva {

namespace {

bool holds_colours(const PaletteSet& set) {
    return std::any_of(set.begin(), set.end(),
                       [](const machine::PaletteEntry& c) { return !is_empty(c); });
}

constexpr kcf::KcfFormat old_format = [] {
    kcf::KcfFormat format = kcf::old_layout;
    format.palettes = file_sets;
    return format;
}();
constexpr kcf::KcfFormat new_kissgs_format{
    .kissgs = true, .bits = 24, .colors = 16, .palettes = 16};

}  // namespace

ColourFileShape read_shape(std::FILE* file, const PaletteBank& bank) {
    ColourFileShape shape;
    std::vector<uint8_t> bytes;
    std::array<uint8_t, 4096> chunk;
    std::rewind(file);
    for (std::size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), file)) > 0;)
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + long(n));
    // Only KCF files have a shape; a MAG picture's palette is no colour file's.
    if (std::ferror(file)) return {};
    const std::size_t head = std::min<std::size_t>(bytes.size(), sizeof(kcf::WorkBuffer));
    const PaletteFileKind kind = identify_palette_file(bytes.data(), head);
    if (kind != kcf_old_file && kind != kcf_kissgs_file) return {};
    std::size_t at = 0;
    kcf::KcfFormat format = old_format;
    std::size_t palettes = kcf::headerless_palettes(file_sets, bytes.size());
    if (kind == kcf_kissgs_file) {
        const std::optional<kcf::KcfFormat> parsed = kcf::identify(bytes, file_sets).format;
        if (!parsed || !kcf::kcf_format_sound(*parsed)) return {};
        std::copy_n(bytes.begin(), kcf::header_size, shape.header.begin());
        format = *parsed;
        at = kcf::header_size;
        palettes =
            std::min<std::size_t>(format.palettes, (bytes.size() - at) / format.record_size());
    }
    const std::size_t record = format.record_size();
    shape.palettes = int(palettes);
    shape.format = format;
    shape.records.assign(bytes.begin() + long(at),
                         bytes.begin() + long(at + std::size_t(shape.palettes) * record));
    std::copy(bank.begin() + 1, bank.end(), shape.rows.begin());
    return shape;
}

int palettes_to_save(const ColourFileShape& shape, const PaletteBank& bank) {
    int palettes = shape.palettes;
    for (int set = file_sets; set > palettes; --set) {
        const PaletteSet& row = bank[set];
        const bool changed = shape.palettes == 0 || row != shape.rows[set - 1];
        if (changed && holds_colours(row)) {
            palettes = set;
            break;
        }
    }
    return std::max(palettes, 1);
}

bool write_colour_file(std::FILE* file, const ColourFileShape& shape, const PaletteBank& bank,
                       int16_t row, bool kissgs, int palettes) {
    const bool same_layout = shape.palettes > 0 && shape.format.kissgs == kissgs;
    kcf::KcfFormat format = same_layout ? shape.format : kissgs ? new_kissgs_format : old_format;
    // The editor reads an old-format file of at most 16 palettes.
    if (!kissgs) palettes = std::min<int>(palettes, file_sets);
    format.palettes = uint16_t(std::clamp(palettes, 0, 0xffff));
    if (kissgs) {
        kcf::KcfHeader header = same_layout ? shape.header : kcf::make_kcf_header(format);
        kcf::set_kcf_palettes(header, format.palettes);
        if (std::fwrite(header.data(), 1, header.size(), file) != header.size()) return false;
    }
    const std::size_t length = format.record_size();
    std::vector<uint8_t> record(length);
    for (int i = 0; i < format.palettes; ++i) {
        // Colours the bank does not hold stay as loaded; a palette the file did not have gets
        // zeros there.
        if (same_layout && i < shape.palettes)
            std::copy_n(shape.records.begin() + long(i * length), length, record.begin());
        else
            std::fill(record.begin(), record.end(), 0);
        const int bank_row = row + i;
        if (bank_row >= 0 && bank_row < bank_rows) {
            kcf::kcf_encode_set(bank[bank_row], format.bits, format.colors, record.data());
        }
        if (std::fwrite(record.data(), 1, length, file) != length) return false;
    }
    return true;
}

}  // namespace kolva
