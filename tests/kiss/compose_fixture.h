// Sets of dolls composed from the text of a configuration and cels and palette files made in
// the test, with the playfield shown as rows of characters.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kiss/compose.h"

namespace compose_test {

// A cel of one colour index, or of the pixels given row by row ('.' for 0, then 1-9, a-z for
// 10-35), at its offset; 8-bit when a pixel lies above 15.
inline kiss::Cel cel(std::vector<std::string> rows, int x_offset = 0, int y_offset = 0) {
    kiss::Cel c;
    c.width = int(rows[0].size());
    c.height = int(rows.size());
    c.x_offset = x_offset;
    c.y_offset = y_offset;
    for (const std::string& row : rows)
        for (char p : row) {
            const uint8_t index = p == '.' ? 0 : uint8_t(std::stoi(std::string(1, p), nullptr, 36));
            c.pixels.push_back(index);
            c.highest = std::max(c.highest, index);
        }
    c.bits = c.highest > 15 ? 8 : 4;
    return c;
}

// A palette file of `palettes` palettes of `colours` colours: colour i of palette p has the
// levels 17 * (i & 15) green, 17 * p red and i >> 4 blue, all 4-bit levels spread over the byte
// for fewer than 16 palettes; `level` gives other levels.
inline kiss::PaletteFile palette_file(
    int colours = 16, int palettes = 1,
    const std::function<machine::PaletteEntry256(int p, int i)>& level = nullptr) {
    kiss::PaletteFile file;
    file.colours = colours;
    for (int p = 0; p < palettes; ++p)
        for (int i = 0; i < colours; ++i)
            file.entries.push_back(level ? level(p, i)
                                         : machine::PaletteEntry256{uint8_t(17 * (i & 15)),
                                                                    uint8_t(17 * p),
                                                                    uint8_t(i >> 4)});
    return file;
}

struct Composed {
    bool ok = false;
    std::vector<std::string> playfield;  // its rows, colour 0 as '.', then as cel() names them
    std::vector<std::string> notes;
    std::string error;
    uint8_t border = 0;
    kiss::ComposedSet set;
};

using Cels = std::map<std::string, kiss::Cel>;
// By name; a name given no file cannot be read, any other name is a palette_file() of its own.
using PaletteFiles = std::map<std::string, std::optional<kiss::PaletteFile>>;

// Composes the set of the configuration's text with the cels named; names missing from `cels`
// did not load.
inline Composed compose(const std::string& text, const Cels& cels, kiss::Choice choice = {},
                        const PaletteFiles& palette_files = {}) {
    Composed result;
    kiss::Config config;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    if (!kiss::parse_config({bytes, text.size()}, "d/doll.cnf", config, result.error))
        return result;
    std::vector<kiss::LoadedCel> loaded;
    for (const kiss::CelLine& line : config.cels) {
        const auto found = cels.find(line.file);
        loaded.push_back(found == cels.end()
                             ? kiss::LoadedCel{nullptr, "`d/" + line.file + "' is missing"}
                             : kiss::LoadedCel{&found->second, ""});
    }
    std::vector<kiss::LoadedPaletteFile> files;
    for (const kiss::PaletteFileLine& line : config.palette_files) {
        const auto found = palette_files.find(line.file);
        if (found == palette_files.end())
            files.push_back({palette_file(), "", line.file});
        else if (found->second)
            files.push_back({found->second, "", line.file});
        else
            files.push_back({std::nullopt, "cannot be opened: No such file or directory", ""});
    }
    kiss::Notes notes = config.warnings;
    result.ok = kiss::compose(config, choice, {loaded, files}, result.set, notes, result.error);
    result.notes = notes.lines();
    if (!result.ok) return result;
    const machine::Picture& screen = result.set.picture;
    for (int y = 0; y < std::min(config.height, screen.height); ++y) {
        std::string row;
        for (int x = 0; x < std::min(config.width, screen.width); ++x) {
            const uint8_t p = screen.at(x, y);
            row += p == 0   ? '.'
                   : p < 36 ? "0123456789abcdefghijklmnopqrstuvwxyz"[p]
                   : p < 62 ? char('A' + p - 36)
                            : '?';
        }
        result.playfield.push_back(row);
    }
    result.border = screen.at(screen.width - 1, screen.height - 1);
    return result;
}

}  // namespace compose_test
