// Draws kolva's icon: the editor's window with its title bar and a grid of colour cells in the
// sample doll's colours, one cell pressed in as a selected cell is. The drawing is laid out on a
// 64-unit square and sampled at the size asked for, so every size shows the same picture.
// Usage: draw_icon SIZE ICON.png
#include <png.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "machine/chips/palette.h"

namespace {

struct Rgba {
    uint8_t red, green, blue, alpha;
};

// A colour of the PC-9801's palette: levels 0 to 15, shown as the machine shows them.
constexpr Rgba level(uint8_t red, uint8_t green, uint8_t blue) {
    using machine::PaletteEntry;
    return {PaletteEntry::to_8bit(red), PaletteEntry::to_8bit(green), PaletteEntry::to_8bit(blue),
            255};
}

constexpr Rgba clear{0, 0, 0, 0};
constexpr Rgba ink = level(1, 1, 2);
constexpr Rgba window = level(10, 10, 10);  // the editor's window colours
constexpr Rgba title = level(13, 5, 0);
constexpr Rgba light = level(15, 15, 15);
constexpr Rgba shade = level(5, 5, 5);

// Three rows of four cells: skin, hair, reds, blues, yellow, green, pink, white and wood.
constexpr std::array<std::array<Rgba, 4>, 3> cells{{
    {level(15, 12, 10), level(6, 3, 2), level(13, 2, 3), level(3, 6, 13)},
    {level(15, 13, 4), level(4, 11, 5), level(15, 8, 10), level(15, 15, 15)},
    {level(13, 9, 8), level(8, 1, 2), level(1, 3, 8), level(10, 7, 4)},
}};
constexpr int selected_row = 1, selected_column = 2;

struct Box {
    double x0, y0, x1, y1;  // in units, the right and bottom edges excluded
    bool holds(double x, double y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// The colour at a point of the 64-unit square; later boxes lie over earlier ones.
Rgba colour_at(double x, double y) {
    Rgba c = clear;
    if (Box{2, 4, 62, 60}.holds(x, y)) c = ink;
    if (Box{4, 6, 60, 15}.holds(x, y)) c = title;
    if (Box{7, 8, 12, 13}.holds(x, y)) c = window;  // the close box
    if (Box{4, 17, 60, 58}.holds(x, y)) c = window;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column) {
            const double left = 6 + column * 13.5, top = 20 + row * 12.5;
            const Box cell{left, top, left + 11, top + 10};
            if (!cell.holds(x, y)) continue;
            // A raised cell is lit at its top and left; the selected one is sunk, lit below.
            const bool sunk = row == selected_row && column == selected_column;
            const bool top_left = x < left + 1.5 || y < top + 1.5;
            const bool bottom_right = x >= left + 9.5 || y >= top + 8.5;
            c = cells[row][column];
            if (top_left) c = sunk ? shade : light;
            if (bottom_right && !top_left) c = sunk ? light : shade;
        }
    }
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    const int size = argc == 3 ? std::atoi(argv[1]) : 0;
    if (size < 16 || size > 1024) {
        std::fputs("usage: draw_icon SIZE ICON.png (SIZE 16 to 1024)\n", stderr);
        return 2;
    }
    std::vector<Rgba> pixels(std::size_t(size) * std::size_t(size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            pixels[std::size_t(y) * std::size_t(size) + std::size_t(x)] =
                colour_at((x + 0.5) * 64 / size, (y + 0.5) * 64 / size);

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(size);
    image.height = png_uint_32(size);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, argv[2], 0, pixels.data(), 0, nullptr)) {
        std::fprintf(stderr, "draw_icon: %s: %s\n", argv[2], image.message);
        return 1;
    }
    return 0;
}
