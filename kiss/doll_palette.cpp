/*
 * Reads palette files into flat lists of 8-bit colours and picks single palettes out of them.
 * load_palette_files finds, reads and parses the file of each `%` line; parse_palette_file has
 * kcf::describe judge the bytes before it decodes an entry. Later, palette hands out one palette
 * as a view, using chosen_palette to settle numbers the file does not have.
 */
#include "kiss/doll_palette.h"

#include "kcf/entry.h"
#include "kcf/shape.h"

namespace kiss {

namespace {

// A doll's palette file may hold any number of palettes without a header.
constexpr uint16_t headerless_limit = 0xffff;

}  // namespace

// Any number the file lacks, negative or too high, falls back to palette 0: with 10 palettes, 9
// stays 9 and 10 becomes 0.
int chosen_palette(int number, int palettes) {
    return number >= 0 && number < palettes ? number : 0;
}

std::span<const machine::PaletteEntry256> PaletteFile::palette(int number) const {
    const int chosen = chosen_palette(number, palettes());
    // The palettes lie end to end, so with 16 colours palette 2 is entries 32 to 47. The span
    // points into `entries` and is good only while they stay in place.
    return std::span(entries).subspan(std::size_t(chosen) * colours, std::size_t(colours));
}

bool parse_palette_file(std::span<const uint8_t> bytes, PaletteFile& file, std::string& why) {
    const kcf::Shape shape = kcf::describe(bytes, headerless_limit);
    switch (shape.kind) {
        case kcf::FileKind::kissgs: {
            // Every palette the header counts must be there, of 16 or 256 colours.
            const bool whole = shape.sound() && shape.format->palettes > 0 &&
                               shape.records == shape.format->palettes;
            if (!whole || (shape.format->colors != 16 && shape.format->colors != 256)) {
                why = "is no KCF palette file (a KiSS header that is damaged or not a palette's)";
                return false;
            }
            break;
        }
        case kcf::FileKind::headerless:
            // A tail that is no whole palette is not read.
            break;
        case kcf::FileKind::not_kcf:
            why = "is no KCF palette file (shorter than one palette)";
            return false;
    }
    const kcf::KcfFormat& format = *shape.format;
    PaletteFile result;
    result.colours = format.colors;
    const std::size_t count = std::size_t(shape.records) * format.colors;
    result.entries.reserve(count);
    const uint32_t size = kcf::entry_bytes(format.bits);
    const uint8_t* entry = bytes.data() + shape.header_bytes();
    for (std::size_t i = 0; i < count; ++i, entry += size)
        result.entries.push_back(kcf::decode_entry_8bit(entry, format.bits));
    file = std::move(result);
    return true;
}

// A level passes when taking it down to PaletteEntry's form and back returns the same value; one
// level that changes fails the colour.
bool has_4bit_levels(const machine::PaletteEntry256& colour) {
    using machine::PaletteEntry;
    const auto exact = [](uint8_t level) {
        return PaletteEntry::to_8bit(PaletteEntry::from_8bit(level)) == level;
    };
    return exact(colour.green) && exact(colour.red) && exact(colour.blue);
}

std::vector<LoadedPaletteFile> load_palette_files(const Config& config, Folder& folder) {
    std::vector<LoadedPaletteFile> files(config.palette_files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::vector<uint8_t> bytes;
        PaletteFile file;
        std::string& why = files[i].why;
        // The order matters: each step needs the one before, and the first to fail stops the chain
        // and leaves its reason in `why`. The other files are still loaded, each at the index of
        // its `%` line.
        if (folder.find(config.palette_files[i].file, files[i].found, why) &&
            read_bytes(files[i].found, max_palette_file_size, bytes, why) &&
            parse_palette_file(bytes, file, why))
            files[i].file = std::move(file);
    }
    return files;
}

}  // namespace kiss
