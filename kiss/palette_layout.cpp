#include "kiss/palette_layout.h"

namespace kiss {
namespace {

constexpr int hardware_entries = 256;

// A later file's colour 0 is never drawn, so its colours start one place on.
int first_colour(int file) {
    return file == 0 ? 0 : 1;
}

}  // namespace

std::vector<PalettePlace> lay_out_palette_files(std::span<const LoadedPaletteFile> files) {
    std::vector<PalettePlace> places(files.size());
    int next = 0;
    for (std::size_t k = 0; k < files.size(); ++k) {
        if (!files[k].file) continue;
        // A later file of 256 colours needs 255 entries beside file 0's: it never fits.
        const int count = files[k].file->colours - first_colour(int(k));
        if (next + count > hardware_entries) continue;
        places[k] = {next, count};
        next += count;
    }
    return places;
}

int hardware_entry(int file, const PalettePlace& place, int colour) {
    const int at = colour - first_colour(file);
    return at >= 0 && at < place.count ? place.first + at : 0;
}

machine::Palette256 set_palette(std::span<const LoadedPaletteFile> files,
                                std::span<const PalettePlace> places, int palette) {
    machine::Palette256 entries{};
    for (std::size_t k = 0; k < files.size() && k < places.size(); ++k) {
        if (!files[k].file || places[k].count == 0) continue;
        const auto colours = files[k].file->palette(palette);
        for (int i = 0; i < places[k].count; ++i)
            entries[std::size_t(places[k].first + i)] =
                colours[std::size_t(i + first_colour(int(k)))];
    }
    return entries;
}

}  // namespace kiss
