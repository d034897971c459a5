#include "tools/picture.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <tuple>

namespace tools {
namespace {

// The picture's colours numbered in the order they first appear, when there are at most 16.
bool number_16_colours(const Picture& picture, std::vector<uint8_t>& pixels,
                       machine::Palette256& palette) {
    const auto key = [](const machine::PaletteEntry256& c) {
        return std::tuple(c.red, c.green, c.blue);
    };
    std::map<std::tuple<uint8_t, uint8_t, uint8_t>, uint8_t> number_of;
    pixels.resize(picture.pixels.size());
    palette = {};
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const machine::PaletteEntry256& colour = picture.palette256[picture.pixels[i]];
        const auto [at, added] = number_of.try_emplace(key(colour), uint8_t(number_of.size()));
        if (added) {
            if (number_of.size() > 16) return false;
            palette[at->second] = colour;
        }
        pixels[i] = at->second;
    }
    return true;
}

}  // namespace

void choose_screen(Picture& picture) {
    const bool below_16 =
        std::all_of(picture.pixels.begin(), picture.pixels.end(), [](uint8_t p) { return p < 16; });
    std::vector<uint8_t> numbered;
    machine::Palette256 colours;
    if (below_16) {
        picture.screen = machine::ScreenMode::colours16;
    } else if (number_16_colours(picture, numbered, colours)) {
        picture.screen = machine::ScreenMode::colours16;
        picture.pixels = std::move(numbered);
        picture.palette256 = colours;
    } else {
        picture.screen = machine::ScreenMode::colours256;
    }
    for (std::size_t i = 0; i < picture.palette.size(); ++i)
        picture.palette[i] = machine::from_8bit(picture.palette256[i]);
}

std::string record_path(const std::string& path) {
    // An empty name, or a current folder that is gone, has no absolute form: the name is kept
    // as given, and the record, which takes only absolute paths, then says nothing of it.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

}  // namespace tools
