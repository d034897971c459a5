// The record of what the host tool put on the screen, kept in the machine image: a picture, a
// doll's set with the place of each of its palette files in the hardware palette, or a chart of
// a palette file's palettes; and the warnings given when it was drawn. It is the host's
// knowledge, not a chip's: programs read it to know what they work over.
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

// The warnings about what was drawn, as its drawer gave them: the first few lines, and how many
// more there were.
struct ScreenWarnings {
    std::vector<std::string> lines;
    uint32_t more = 0;

    static constexpr std::size_t lines_limit = 32;
    static constexpr std::size_t line_limit = 1024;  // bytes of a line
    bool operator==(const ScreenWarnings&) const = default;
};

struct ScreenShows {
    enum class Kind : uint8_t { unknown = 0, picture = 1, doll = 2, chart = 3 };
    Kind kind = Kind::unknown;
    std::string path;  // absolute: the picture, the doll's configuration or the charted file
    int16_t set = -1;  // the doll's set, -1 for a picture or a chart
    std::vector<PaletteFilePlace> palette_files;
    ScreenWarnings warnings;

    // The bounds the image keeps it within.
    static constexpr std::size_t path_limit = 4096;
    static constexpr std::size_t name_limit = 255;
    static constexpr std::size_t palette_files_limit = 1024;
    static constexpr int16_t highest_set = 9;
    static constexpr uint32_t palette_entries = 256;

    bool operator==(const ScreenShows&) const = default;

    // Whether the image can keep it: nothing recorded with an unknown screen; else an absolute
    // path, a set from -1 to 9, places within the 256 entries, warnings within their bound, every
    // text within its bound and free of zero bytes.
    bool sound() const {
        auto text_sound = [](const std::string& text, std::size_t limit) {
            return text.size() <= limit && text.find('\0') == std::string::npos;
        };
        if (kind == Kind::unknown)
            return path.empty() && set == -1 && palette_files.empty() &&
                   warnings == ScreenWarnings{};
        if (kind != Kind::picture && kind != Kind::doll && kind != Kind::chart) return false;
        if (!text_sound(path, path_limit) || !path.starts_with('/')) return false;
        if (set < -1 || set > highest_set || palette_files.size() > palette_files_limit)
            return false;
        if (warnings.lines.size() > ScreenWarnings::lines_limit ||
            !std::all_of(warnings.lines.begin(), warnings.lines.end(),
                         [&](const std::string& line) {
                             return text_sound(line, ScreenWarnings::line_limit);
                         }))
            return false;
        return std::all_of(palette_files.begin(), palette_files.end(),
                           [&](const PaletteFilePlace& f) {
                               return text_sound(f.name, name_limit) &&
                                      uint32_t(f.first) + f.count <= palette_entries;
                           });
    }
};

}  // namespace machine
