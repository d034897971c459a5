#include "tools/file_palette.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "kcf/identify.h"
#include "kcf/palettes.h"
#include "machine/host/read_file.h"
#include "mag/header.h"
#include "tools/png_picture.h"

namespace tools {
namespace {

constexpr std::size_t max_file_size = 4u << 20;

bool read_kcf_first_set(const std::string& path, kcf::Layout layout, FilePalette& palette,
                        std::string& error) {
    const machine::FilePtr file = machine::open_for_reading(path, error);
    if (!file) return false;
    // Entries past a set of fewer than 16 colours stay empty: the driver keeps its own there.
    std::array<kcf::PaletteSet, 1> set{};
    set[0].fill({0x80, 0x80, 0x80});
    kcf::WorkBuffer work{};
    if (kcf::kcf_read_palettes(set, file.get(), work, layout, 0, 1) <= 0) {
        error = "is a KCF file without a palette set";
        return false;
    }
    for (int i = 0; i < 16; ++i) {
        const machine::PaletteEntry& c = set[0][i];
        palette.present[i] = !(c.green & 0x80);
        // The palette takes 4-bit levels; stray high bits of a file byte are not a level.
        palette.levels[i] = {uint8_t(c.green & 15), uint8_t(c.red & 15), uint8_t(c.blue & 15)};
    }
    return true;
}

}  // namespace

bool read_file_palette(const std::string& path, FilePalette& palette, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!machine::read_file(path, max_file_size, bytes, error)) return false;
    FilePalette result;
    if (bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0) {
        Picture picture;
        if (!read_png_picture(path, picture, error)) return false;
        result.levels = picture.palette;
        result.present.fill(true);
    } else if (mag::has_signature(bytes)) {
        if (!mag::read_palette(bytes, result.levels, error)) return false;
        result.present.fill(true);
    } else if (const kcf::FileKind kind = kcf::identify(bytes, kcf::headerless_sets).kind;
               kind == kcf::FileKind::kissgs) {
        if (!read_kcf_first_set(path, kcf::Layout::kissgs, result, error)) return false;
    } else if (kind == kcf::FileKind::headerless) {
        // The old format of 1 to 16 whole palettes, as kolva reads and saves it.
        if (!read_kcf_first_set(path, kcf::Layout::old_format, result, error)) return false;
    } else {
        error = "is neither a KCF palette file nor a MAG or PNG picture";
        return false;
    }
    palette = result;
    return true;
}

}  // namespace tools
