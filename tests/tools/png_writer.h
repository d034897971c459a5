// Writes the PNG files that the picture tests read.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tools_test {

struct Rgb8 {
    uint8_t red = 0, green = 0, blue = 0;
};

// An indexed PNG of the given bit depth (1, 2, 4 or 8) with `palette` as its PLTE.
void write_indexed_png(const std::string& path, int width, int height,
                       const std::vector<uint8_t>& indices, const std::vector<Rgb8>& palette,
                       int bit_depth = 8);
// A greyscale PNG of the given bit depth (1, 2, 4, 8 or 16); `levels` are 0..2^depth - 1.
void write_gray_png(const std::string& path, int width, int height,
                    const std::vector<uint16_t>& levels, int bit_depth);
// A truecolour PNG, with an alpha channel when `with_alpha`.
void write_rgb_png(const std::string& path, int width, int height, const std::vector<Rgb8>& pixels,
                   bool with_alpha = false);

}  // namespace tools_test
