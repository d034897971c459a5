// A cel, one picture of a doll: the old layout (a 4-byte header, 4-bit pixels) or the KiSS/GS
// layout (a 32-byte header with offsets, 4- or 8-bit pixels). 32-bit cels are recognised and
// refused, since a screen of palette colours has no colour number to draw them with.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace kiss {

constexpr int max_cel_side = 4096;

struct Cel {
    int width = 0, height = 0;
    int x_offset = 0, y_offset = 0;  // from the object's origin
    int bits = 4;
    std::vector<uint8_t> pixels;  // a colour index a pixel, row by row; 0 is transparent
    uint8_t highest = 0;          // the highest colour index of its pixels
    uint8_t at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

// False with the reason (to follow the file's name) when the bytes are no cel this can draw.
bool parse_cel(std::span<const uint8_t> bytes, Cel& cel, std::string& why);

// Reads and parses the file; false with the reason, to follow the file's name.
bool read_cel_file(const std::filesystem::path& path, Cel& cel, std::string& why);

}  // namespace kiss
