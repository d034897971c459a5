/*
 * Reads a hand-written screen description into a Grid and answers which colour is expected at a
 * pixel. read_grid parses the colour lines first and, after the line `grid`, takes the rest as
 * rows. It then checks that every character used has a colour, which Grid::at relies on.
 */
#include "tests/tools/grid_file.h"

#include <fstream>
#include <sstream>

namespace tools_test {
namespace {

// Three 4-bit levels, or three 8-bit ones.
bool colour(const std::string& hex, Rgb& rgb) {
    if (hex.size() != 3 && hex.size() != 6) return false;
    // Checked before the conversion, because std::stoi throws when it finds no digit and would
    // quietly stop at a bad one.
    if (hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
    const std::size_t digits = hex.size() / 3;
    for (std::size_t c = 0; c < 3; ++c) {
        const int level = std::stoi(hex.substr(c * digits, digits), nullptr, 16);
        // A single digit is widened to 8 bits: 8 becomes 136 and f becomes 255.
        rgb[c] = uint8_t(digits == 1 ? level * 17 : level);
    }
    return true;
}

}  // namespace

std::optional<Rgb> Grid::at(int x, int y) const {
    // Rows may differ in length; past the end of a short one the border applies.
    if (y < int(rows.size()) && x < int(rows[std::size_t(y)].size()))
        return colours.at(rows[std::size_t(y)][std::size_t(x)]);
    return border;
}

bool read_grid(const std::string& path, Grid& grid, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot be opened";
        return false;
    }
    Grid result;
    bool has_border = false, in_grid = false;
    for (std::string line; std::getline(in, line);) {
        if (in_grid) {
            // Within the grid a leading `;` is an ordinary character, and empty lines are dropped
            // without counting as rows.
            if (!line.empty()) result.rows.push_back(line);
            continue;
        }
        if (line.empty() || line[0] == ';') continue;
        if (line == "grid") {
            in_grid = true;
            continue;
        }
        std::istringstream words(line);
        std::string key, equals, hex;
        words >> key >> equals >> hex;
        Rgb rgb{};
        // Handled before colour(), which would refuse `any` as hex. The border stays without a
        // value, but has_border records that the line was there.
        if (key == "border" && equals == "=" && hex == "any") {
            has_border = true;
            continue;
        }
        if (equals != "=" || !colour(hex, rgb) || (key != "border" && key.size() != 1)) {
            error = path + ": bad line `" + line + "'";
            return false;
        }
        if (key == "border") {
            result.border = rgb;
            has_border = true;
        } else {
            result.colours[key[0]] = rgb;
        }
    }
    if (!has_border || result.rows.empty()) {
        error = path + ": no border or no grid";
        return false;
    }
    // Grid::at looks characters up with map::at, which throws for an unknown one.
    for (const std::string& row : result.rows)
        for (char c : row)
            if (!result.colours.count(c)) {
                error = path + ": no colour for `" + std::string(1, c) + "'";
                return false;
            }
    // The caller's grid is replaced only on success; a failure leaves it as it was.
    grid = std::move(result);
    return true;
}

}  // namespace tools_test
