// Draws the sample picture, a paper doll with clothes to cut out, as a 16-colour indexed PNG,
// and writes the sample colour file: four palette sets in the KISS/GS layout at 24 bits. Given
// a folder, it also cuts the picture into a KiSS doll there: its cels, a colour file of ten
// palettes and the configuration file with three sets.
// Usage: draw_doll PICTURE.png COLOURS.kcf [DOLL_FOLDER]
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "machine/chips/palette.h"

namespace {

constexpr int width = 640, height = 400;

enum Colour : uint8_t {
    paper,
    ink,
    skin,
    skin_shade,
    hair,
    hair_light,
    red,
    dark_red,
    white,
    blue,
    dark_blue,
    yellow,
    green,
    pink,
    grey,
    wood,
};

struct Rgb4 {
    uint8_t red, green, blue;  // levels 0..15
};

// A level as the machine shows it, and as a 24-bit file holds it.
constexpr uint8_t shown(uint8_t level) {
    return machine::PaletteEntry::to_8bit(level);
}

constexpr std::array<Rgb4, 16> doll_palette{{
    {13, 12, 15},
    {1, 1, 2},
    {15, 12, 10},
    {13, 9, 8},
    {6, 3, 2},
    {9, 5, 3},
    {13, 2, 3},
    {8, 1, 2},
    {15, 15, 15},
    {3, 6, 13},
    {1, 3, 8},
    {15, 13, 4},
    {4, 11, 5},
    {15, 8, 10},
    {8, 8, 9},
    {10, 7, 4},
}};

class Canvas {
  public:
    Canvas() : pixels_(width * height, paper) {}
    void dot(int x, int y, uint8_t c) {
        if (x >= 0 && x < width && y >= 0 && y < height) pixels_[y * width + x] = c;
    }
    uint8_t at(int x, int y) const { return pixels_[y * width + x]; }
    void box(int x0, int y0, int x1, int y1, uint8_t c) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) dot(x, y, c);
    }
    void ellipse(int cx, int cy, int rx, int ry, uint8_t c) {
        for (int y = -ry; y <= ry; ++y)
            for (int x = -rx; x <= rx; ++x)
                if (double(x * x) / (rx * rx) + double(y * y) / (ry * ry) <= 1.0)
                    dot(cx + x, cy + y, c);
    }
    // A trapezoid centred on cx: top width wt at y0, bottom width wb at y1.
    void trapezoid(int cx, int y0, int wt, int y1, int wb, uint8_t c) {
        for (int y = y0; y <= y1; ++y) {
            const int w = wt + (wb - wt) * (y - y0) / std::max(1, y1 - y0);
            box(cx - w / 2, y, cx + w / 2, y, c);
        }
    }
    // Every drawn pixel beside the paper becomes ink: the cut line of a paper doll.
    void outline(int x0, int y0, int x1, int y1) {
        std::vector<uint8_t> copy = pixels_;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                if (copy[y * width + x] == paper) continue;
                const bool edge = (x > 0 && copy[y * width + x - 1] == paper) ||
                                  (x < width - 1 && copy[y * width + x + 1] == paper) ||
                                  (y > 0 && copy[(y - 1) * width + x] == paper) ||
                                  (y < height - 1 && copy[(y + 1) * width + x] == paper);
                if (edge) pixels_[y * width + x] = ink;
            }
    }
    const std::vector<uint8_t>& pixels() const { return pixels_; }

  private:
    std::vector<uint8_t> pixels_;
};

void draw_doll(Canvas& c) {
    const int cx = 120;
    c.box(84, 66, 156, 160, hair);  // long hair behind the head
    c.ellipse(cx, 160, 36, 8, hair);
    c.box(78, 136, 92, 232, skin);  // arms
    c.box(148, 136, 162, 232, skin);
    c.ellipse(85, 238, 9, 9, skin);
    c.ellipse(155, 238, 9, 9, skin);
    c.box(101, 220, 116, 348, skin);  // legs
    c.box(124, 220, 139, 348, skin);
    c.box(101, 300, 103, 348, skin_shade);
    c.box(124, 300, 126, 348, skin_shade);
    c.ellipse(107, 354, 11, 6, dark_blue);  // shoes
    c.ellipse(133, 354, 11, 6, dark_blue);
    c.trapezoid(cx, 128, 52, 226, 62, white);  // slip
    c.box(112, 114, 128, 132, skin_shade);     // neck
    c.ellipse(cx, 66, 42, 40, hair);
    c.ellipse(cx, 82, 34, 38, skin);
    c.ellipse(cx, 52, 36, 20, hair);  // fringe
    c.ellipse(104, 46, 10, 5, hair_light);
    for (int side : {-1, 1}) {
        c.ellipse(cx + side * 14, 88, 4, 7, dark_blue);  // eyes
        c.box(cx + side * 14 - 1, 84, cx + side * 14, 85, white);
        c.ellipse(cx + side * 20, 103, 5, 3, pink);
    }
    c.box(cx - 6, 109, cx + 6, 110, red);
}

void draw_clothes(Canvas& c) {
    const int cx = 276;
    c.trapezoid(cx, 62, 54, 210, 104, red);  // a dress with its paper tabs
    c.trapezoid(cx, 62, 54, 74, 58, dark_red);
    c.box(cx - 27, 140, cx + 27, 147, dark_red);
    for (int x = cx - 40; x <= cx + 40; x += 20) c.ellipse(x, 186, 4, 4, white);
    c.box(cx - 40, 52, cx - 28, 61, white);
    c.box(cx + 28, 52, cx + 40, 61, white);
    c.ellipse(cx, 272, 54, 10, yellow);  // a hat with a ribbon
    c.box(cx - 26, 238, cx + 26, 266, yellow);
    c.ellipse(cx, 238, 26, 8, yellow);
    c.box(cx - 26, 256, cx + 26, 262, green);
    c.ellipse(248, 330, 16, 8, blue);  // shoes
    c.ellipse(304, 330, 16, 8, blue);
    c.box(244, 322, 252, 324, white);
    c.box(300, 322, 308, 324, white);
}

void draw_room(Canvas& c) {
    c.box(0, 372, width - 1, height - 1, wood);
    for (int x = 0; x < width; x += 40) c.box(x, 372, x, height - 1, dark_red);
    c.ellipse(120, 366, 64, 7, grey);  // the doll's stand
}

bool write_png(const char* path, const Canvas& canvas) {
    std::FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::array<png_color, 16> plte{};
    for (int i = 0; i < 16; ++i) {
        const Rgb4& e = doll_palette[i];
        plte[i] = {shown(e.red), shown(e.green), shown(e.blue)};
    }
    std::vector<uint8_t> row(width / 2);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, plte.data(), 16);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; x += 2)
            row[x / 2] = uint8_t(canvas.at(x, y) << 4 | canvas.at(x + 1, y));
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

// The doll's colours, then the same at dusk, in sepia and in grey.
std::vector<std::array<Rgb4, 16>> colour_sets() {
    std::vector<std::array<Rgb4, 16>> sets(4, doll_palette);
    for (int i = 0; i < 16; ++i) {
        const Rgb4& e = doll_palette[i];
        const int grey_level = (3 * e.red + 6 * e.green + e.blue) / 10;
        sets[1][i] = {uint8_t(e.red * 2 / 3), uint8_t(e.green * 2 / 3),
                      uint8_t(std::min(15, e.blue * 2 / 3 + 3))};
        sets[2][i] = {uint8_t(std::min(15, grey_level + 2)), uint8_t(grey_level),
                      uint8_t(std::max(0, grey_level - 3))};
        sets[3][i] = {uint8_t(grey_level), uint8_t(grey_level), uint8_t(grey_level)};
    }
    return sets;
}

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

bool write_kcf(const std::string& path, const std::vector<std::array<Rgb4, 16>>& sets) {
    std::vector<uint8_t> bytes(32, 0);
    bytes[0] = 'K', bytes[1] = 'i', bytes[2] = 'S', bytes[3] = 'S';
    bytes[4] = 0x10;  // a palette file
    bytes[5] = 24;    // bits a colour
    bytes[8] = 16;    // colours a palette
    bytes[10] = uint8_t(sets.size());
    for (const auto& set : sets)
        for (const Rgb4& e : set)
            for (uint8_t level : {e.red, e.green, e.blue}) bytes.push_back(shown(level));
    return write_file(path, bytes);
}

// The doll's ten palettes: the four of the sample colour file, then the dress in blue and in
// green, fair hair, a night, a pastel one and one in warm tones.
std::vector<std::array<Rgb4, 16>> doll_palettes() {
    std::vector<std::array<Rgb4, 16>> sets = colour_sets();
    auto from = [&](auto change) {
        std::array<Rgb4, 16> set = doll_palette;
        change(set);
        sets.push_back(set);
    };
    from([](auto& p) { p[red] = {3, 6, 13}, p[dark_red] = {1, 3, 8}, p[blue] = {13, 2, 3}; });
    from([](auto& p) { p[red] = {4, 11, 5}, p[dark_red] = {2, 6, 3}, p[green] = {13, 2, 3}; });
    from([](auto& p) { p[hair] = {13, 10, 4}, p[hair_light] = {15, 14, 8}; });
    from([](auto& p) {
        for (Rgb4& e : p) e = {uint8_t(e.red / 3), uint8_t(e.green / 3), uint8_t(e.blue / 2 + 2)};
    });
    from([](auto& p) {
        for (Rgb4& e : p)
            e = {uint8_t((e.red + 15) / 2), uint8_t((e.green + 15) / 2),
                 uint8_t((e.blue + 15) / 2)};
        p[ink] = {6, 5, 8};
    });
    from([](auto& p) {
        for (Rgb4& e : p)
            e = {uint8_t(std::min(15, e.red + 2)), e.green, uint8_t(std::max(0, e.blue - 3))};
    });
    return sets;
}

// A part of the picture cut out as a cel: the smallest box around the pixels of `region` that
// are not paper, and that box's place in the region.
struct Cut {
    int x = 0, y = 0;  // the box's top-left corner, from the region's
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // paper stays 0: transparent
};

Cut cut(const Canvas& c, int x0, int y0, int x1, int y1) {
    int left = x1, top = y1, right = x0, bottom = y0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (c.at(x, y) != paper)
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
                bottom = std::max(bottom, y);
    Cut part{left - x0, top - y0, right - left + 1, bottom - top + 1, {}};
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) part.pixels.push_back(c.at(x, y));
    return part;
}

void put_word(std::vector<uint8_t>& bytes, int value) {
    bytes.push_back(uint8_t(value & 0xff));
    bytes.push_back(uint8_t(value >> 8));
}

// Rows of 4-bit pixels, the left one in the high nibble, an odd row padded with 0.
void put_pixels(std::vector<uint8_t>& bytes, const Cut& part) {
    for (int y = 0; y < part.height; ++y)
        for (int x = 0; x < part.width; x += 2) {
            const uint8_t left = part.pixels[std::size_t(y) * part.width + x];
            const uint8_t right =
                x + 1 < part.width ? part.pixels[std::size_t(y) * part.width + x + 1] : 0;
            bytes.push_back(uint8_t(left << 4 | right));
        }
}

// The old layout: width and height, then the pixels; it has no offset.
std::vector<uint8_t> old_cel(const Cut& part) {
    std::vector<uint8_t> bytes;
    put_word(bytes, part.width);
    put_word(bytes, part.height);
    put_pixels(bytes, part);
    return bytes;
}

// The KiSS/GS layout at 4 bits, placed at (x, y) from its object's origin.
std::vector<uint8_t> kissgs_cel(const Cut& part, int x, int y) {
    std::vector<uint8_t> bytes{'K', 'i', 'S', 'S', 0x20, 4, 0, 0};
    put_word(bytes, part.width);
    put_word(bytes, part.height);
    put_word(bytes, x);
    put_word(bytes, y);
    bytes.resize(32, 0);
    put_pixels(bytes, part);
    return bytes;
}

// The picture's doll and clothes cut apart. The body is an old cel, so the body object's origin
// is its top-left corner; the clothes are KiSS/GS cels at offsets from the regions they were
// cut from, the two shoes of one object placed under the doll's two feet.
bool write_doll(const Canvas& c, const std::string& folder) {
    const Cut body = cut(c, 70, 20, 170, 364);
    const Cut dress = cut(c, 220, 48, 332, 214), hat = cut(c, 220, 226, 332, 290);
    const Cut left_shoe = cut(c, 230, 320, 266, 340), right_shoe = cut(c, 286, 320, 322, 340);
    // In the shoes' object the left shoe's centre lies at (18, 10), as in its region; the right
    // one lies as far right of it as the doll's right foot lies of its left.
    const int feet_apart = 133 - 107;
    const int right_x = 18 + feet_apart - (304 - 286), right_y = 10 - (330 - 320);
    const std::string doll =
        "; A paper doll cut from the sample picture: a body, a dress, a hat and shoes.\r\n"
        "; Set 0 wears them, set 1 has them beside the doll, set 2 has the hat off.\r\n"
        "(352,400)\r\n"
        "%doll.kcf\r\n"
        "[14\r\n"
        "#2 hat.cel\r\n"
        "#1 dress.cel\r\n"
        "#3 lshoe.cel\r\n"
        "#3 rshoe.cel\r\n"
        "#0 body.cel ; an old cel: no offset\r\n"
        "$0 40,20 28,106 30,4 53,338\r\n"
        "$5 40,20 184,42 184,220\r\n"
        "  194,314\r\n"
        "$4 40,20 28,106 190,300 53,338\r\n";
    const std::string to = folder + "/";
    return write_file(to + "body.cel", old_cel(body)) &&
           write_file(to + "dress.cel", kissgs_cel(dress, dress.x, dress.y)) &&
           write_file(to + "hat.cel", kissgs_cel(hat, hat.x, hat.y)) &&
           write_file(to + "lshoe.cel", kissgs_cel(left_shoe, left_shoe.x, left_shoe.y)) &&
           write_file(to + "rshoe.cel",
                      kissgs_cel(right_shoe, right_x + right_shoe.x, right_y + right_shoe.y)) &&
           write_kcf(to + "doll.kcf", doll_palettes()) &&
           write_file(to + "doll.cnf", std::vector<uint8_t>(doll.begin(), doll.end()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: draw_doll PICTURE.png COLOURS.kcf [DOLL_FOLDER]\n");
        return 2;
    }
    Canvas canvas;
    draw_doll(canvas);
    draw_clothes(canvas);
    canvas.outline(0, 0, width - 1, height - 1);
    const Canvas doll_canvas = canvas;  // the doll's cels leave the room out
    draw_room(canvas);
    if (!write_png(argv[1], canvas)) {
        std::fprintf(stderr, "draw_doll: cannot write %s\n", argv[1]);
        return 1;
    }
    if (!write_kcf(argv[2], colour_sets())) {
        std::fprintf(stderr, "draw_doll: cannot write %s\n", argv[2]);
        return 1;
    }
    if (argc == 4 && !write_doll(doll_canvas, argv[3])) {
        std::fprintf(stderr, "draw_doll: cannot write the doll in %s\n", argv[3]);
        return 1;
    }
    return 0;
}
