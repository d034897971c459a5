#include "tools/file_palette.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <span>
#include <vector>

#include "kcf/entry.h"
#include "kcf/shape.h"
#include "machine/host/read_file.h"
#include "mag/header.h"
#include "tools/png_picture.h"

namespace tools {
namespace {

constexpr std::size_t max_file_size = 4u << 20;
// The old format of 1 to 16 whole palettes, as kolva reads and saves it; and the most sets of
// any KCF file that kolva edits.
constexpr uint16_t headerless_limit = 16;

// Set `number` of a KCF file; its entries marked empty, and those past a set of fewer than 16
// colours (256 for a file of more than 16 colours a palette), are not present: the driver
// keeps its own there. Such a file's first 16 colours give the 16-colour palette too.
FilePalette read_kcf_set(const kcf::Shape& shape, std::span<const uint8_t> bytes, uint32_t number) {
    FilePalette palette;
    const uint8_t bits = shape.format->bits;
    const int colours = shape.format->colors;
    const uint8_t* entry =
        bytes.data() + shape.header_bytes() + number * shape.format->record_size();
    if (colours > 16) palette.screen = machine::ScreenMode::colours256;
    for (int i = 0; i < 256 && i < colours; ++i, entry += kcf::entry_bytes(bits)) {
        const bool present = !kcf::marked_empty(entry, bits);
        if (i < 16) {
            palette.present[i] = present;
            palette.levels[i] = kcf::decode_entry(entry, bits);
        }
        palette.present256[i] = present;
        palette.levels256[i] = kcf::decode_entry_8bit(entry, bits);
    }
    return palette;
}

// The shape of a KCF file with at least one palette set; false with the reason otherwise.
bool kcf_sets(std::span<const uint8_t> bytes, kcf::Shape& shape, std::string& error) {
    shape = kcf::describe(bytes, headerless_limit);
    if (shape.sound() && shape.records > 0) return true;
    error = "is a KCF file without a palette set";
    return false;
}

}  // namespace

FilePalette picture_palette(const Picture& picture) {
    FilePalette palette;
    palette.levels = picture.palette;
    palette.present.fill(true);
    palette.screen = picture.screen;
    palette.levels256 = picture.palette256;
    palette.present256.fill(picture.screen == machine::ScreenMode::colours256);
    return palette;
}

bool read_file_palette(const std::string& path, FilePalette& palette, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!machine::read_file(path, max_file_size, bytes, error)) return false;
    FilePalette result;
    if (has_png_signature(bytes)) {
        Picture picture;
        if (!read_png_picture(path, picture, error)) return false;
        result = picture_palette(picture);
    } else if (mag::has_signature(bytes)) {
        if (!mag::read_palette(bytes, result.levels, error)) return false;
        result.present.fill(true);
    } else if (kcf::identify(bytes, headerless_limit) != kcf::FileKind::not_kcf) {
        kcf::Shape shape;
        if (!kcf_sets(bytes, shape, error)) return false;
        result = read_kcf_set(shape, bytes, 0);
    } else {
        error = "is neither a KCF palette file nor a MAG or PNG picture";
        return false;
    }
    palette = result;
    return true;
}

bool read_kcf_palettes(const std::string& path, KcfPalettes& palettes, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!machine::read_file(path, max_file_size, bytes, error)) return false;
    kcf::Shape shape;
    if (kcf::identify(bytes, headerless_limit) == kcf::FileKind::not_kcf) {
        error = "is no KCF palette file";
        return false;
    }
    if (!kcf_sets(bytes, shape, error)) return false;
    KcfPalettes result;
    result.colours = std::min<int>(shape.format->colors, 256);
    for (uint32_t k = 0; k < shape.records && k < headerless_limit; ++k)
        result.sets.push_back(read_kcf_set(shape, bytes, k));
    palettes = std::move(result);
    return true;
}

}  // namespace tools
