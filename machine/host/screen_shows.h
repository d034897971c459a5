// The record of what the host tool put on the screen, kept in the machine image: a picture, or a
// doll's set with the place of each of its palette files in the hardware palette. It is the
// host's knowledge, not a chip's: programs read it to know what they work over.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace machine {

// A palette file as the configuration names it; hardware entries first..first + count - 1 hold
// its colours (count 0: left out, it did not fit).
struct PaletteFilePlace {
    std::string name;
    uint16_t first = 0, count = 0;
    bool operator==(const PaletteFilePlace&) const = default;
};

struct ScreenShows {
    enum class Kind : uint8_t { unknown = 0, picture = 1, doll = 2 };
    Kind kind = Kind::unknown;
    std::string path;  // absolute: the picture, or the doll's configuration
    int16_t set = -1;  // the doll's set, -1 for a picture
    std::vector<PaletteFilePlace> palette_files;

    // The bounds the image keeps it within.
    static constexpr std::size_t path_limit = 4096;
    static constexpr std::size_t name_limit = 255;
    static constexpr std::size_t palette_files_limit = 1024;
    static constexpr int16_t highest_set = 9;
    static constexpr uint32_t palette_entries = 256;

    bool operator==(const ScreenShows&) const = default;

    // Whether the image can keep it: nothing recorded with an unknown screen; else an absolute
    // path, a set from -1 to 9, places within the 256 entries, every text within its bound and
    // free of zero bytes.
    bool sound() const {
        auto text_sound = [](const std::string& text, std::size_t limit) {
            return text.size() <= limit && text.find('\0') == std::string::npos;
        };
        if (kind == Kind::unknown) return path.empty() && set == -1 && palette_files.empty();
        if (kind != Kind::picture && kind != Kind::doll) return false;
        if (!text_sound(path, path_limit) || !path.starts_with('/')) return false;
        if (set < -1 || set > highest_set || palette_files.size() > palette_files_limit)
            return false;
        return std::all_of(palette_files.begin(), palette_files.end(),
                           [&](const PaletteFilePlace& f) {
                               return text_sound(f.name, name_limit) &&
                                      uint32_t(f.first) + f.count <= palette_entries;
                           });
    }
};

}  // namespace machine
