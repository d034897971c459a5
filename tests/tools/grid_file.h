// The screens the doll tests expect, written by hand as a grid of characters with a colour for
// each, and the border colour around it.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tools_test {

using Rgb = std::array<uint8_t, 3>;

struct Grid {
    std::map<char, Rgb> colours;
    std::optional<Rgb> border;  // none for `border = any`
    std::vector<std::string> rows;

    // The colour the grid expects at (x, y); none where any colour will do.
    std::optional<Rgb> at(int x, int y) const;
};

// The file holds lines `C = RGB` (a grid character and its colour as three 4-bit levels in hex,
// or RRGGBB as three 8-bit ones, then any words), a line `border = RGB` or `border = any`, a
// line `grid`, then the rows of grid characters. Lines before `grid` that start with `;` are
// comments. False with the reason when it is no such file.
bool read_grid(const std::string& path, Grid& grid, std::string& error);

}  // namespace tools_test
