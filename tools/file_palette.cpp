#include "tools/file_palette.h"

#include <png.h>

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
// The old format of 1 to 16 whole palettes, as kolva reads and saves it.
constexpr uint16_t headerless_limit = 16;

// The first set of a KCF file; its entries marked empty, and those past a set of fewer than 16
// colours, are not present: the driver keeps its own there.
bool read_kcf_first_set(const kcf::Shape& shape, std::span<const uint8_t> bytes,
                        FilePalette& palette, std::string& error) {
    if (!shape.sound() || shape.records == 0) {
        error = "is a KCF file without a palette set";
        return false;
    }
    const uint8_t bits = shape.format->bits;
    const uint8_t* entry = bytes.data() + shape.header_bytes();
    for (int i = 0; i < 16 && i < shape.format->colors; ++i, entry += kcf::entry_bytes(bits)) {
        palette.present[i] = !kcf::marked_empty(entry, bits);
        palette.levels[i] = kcf::decode_entry(entry, bits);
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
    } else if (kcf::identify(bytes, headerless_limit) != kcf::FileKind::not_kcf) {
        if (!read_kcf_first_set(kcf::describe(bytes, headerless_limit), bytes, result, error))
            return false;
    } else {
        error = "is neither a KCF palette file nor a MAG or PNG picture";
        return false;
    }
    palette = result;
    return true;
}

}  // namespace tools
