// Pictures for the whole-program runs of pc98:
//   test_pictures colours N OUT.png     a truecolour PNG of N colours in a row of whole 8-pixel
//                                       columns, the colours over again to its end
//   test_pictures mag IN.png OUT.mag    the picture as MAG, through the tests' encoder (of 256
//                                       colours for a picture of more than 16)
//   test_pictures same A.png B.png      exit 0 when every pixel has the same colour in both
//   test_pictures scaled A.png B.png N  the same, B being A scaled N times by repeating pixels
//   test_pictures grid EXPECTED B.png   exit 0 when B.png shows the grid of EXPECTED at its
//                                       top-left and the border colour everywhere else (any
//                                       colour for `border = any`); grid_file.h tells its form
//   test_pictures recoloured A.png B.png X0 Y0 X1 Y1
//                                       exit 0 when the box from X0,Y0 to X1,Y1 (inclusive)
//                                       shows in B the picture A shows there, each colour of A
//                                       shown throughout in one colour of its own in B, and A
//                                       shows more than one colour there
//   test_pictures centred A.png B.png N the same, A scaled N times in the middle of B on black
//   test_pictures corner A.png B.png    exit 0 when B shows A at its top-left corner
//   test_pictures windows BEFORE.png BARE.png AFTER.png BARE_AFTER.png
//                                       exit 0 when AFTER shows, inside the box of windows that
//                                       BEFORE shows over BARE (where the two differ), what
//                                       BEFORE shows there, and BARE_AFTER everywhere else
//   test_pictures rgb A.png X Y         prints the colour of a pixel as RRGGBB in hexadecimal
//   test_pictures outside BEFORE.png BARE.png AFTER.png BARE_AFTER.png
//                                       the same outside that box, whatever AFTER shows inside
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/mag/mag_encoder.h"
#include "tests/tools/grid_file.h"
#include "tests/tools/png_writer.h"
#include "tools/png_picture.h"

namespace {

bool read(const char* path, tools::Picture& picture) {
    std::string error;
    if (tools::read_png_picture(path, picture, error)) return true;
    std::fprintf(stderr, "test_pictures: %s %s\n", path, error.c_str());
    return false;
}

// Any PNG as 8-bit RGB, whatever its size.
struct RgbImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* at(int x, int y) const { return &rgb[(std::size_t(y) * width + x) * 3]; }
};

bool read_rgb(const char* path, RgbImage& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path)) {
        std::fprintf(stderr, "test_pictures: %s: %s\n", path, png.message);
        return false;
    }
    png.format = PNG_FORMAT_RGB;
    image.width = int(png.width);
    image.height = int(png.height);
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) {
        std::fprintf(stderr, "test_pictures: %s: %s\n", path, png.message);
        return false;
    }
    return true;
}

// Where B holds A: all of it, in the middle on black, or at its top-left corner (the rest of B
// any colour).
enum class Place { whole, centred, corner };

int same(const char* a, const char* b, int scale, Place place = Place::whole) {
    RgbImage pa, pb;
    if (!read_rgb(a, pa) || !read_rgb(b, pb)) return 2;
    const bool fits = place == Place::whole
                          ? pa.width * scale == pb.width && pa.height * scale == pb.height
                          : pa.width * scale <= pb.width && pa.height * scale <= pb.height;
    if (!fits) {
        std::fprintf(stderr, "test_pictures: %d x %d does not hold %d x %d scaled %d times\n",
                     pb.width, pb.height, pa.width, pa.height, scale);
        return 1;
    }
    const bool centred = place == Place::centred;
    const int left = centred ? (pb.width - pa.width * scale) / 2 : 0;
    const int top = centred ? (pb.height - pa.height * scale) / 2 : 0;
    constexpr uint8_t black[3] = {0, 0, 0};
    for (int y = 0; y < pb.height; ++y)
        for (int x = 0; x < pb.width; ++x) {
            const int ax = x - left, ay = y - top;
            const bool inside =
                ax >= 0 && ay >= 0 && ax < pa.width * scale && ay < pa.height * scale;
            if (!inside && place == Place::corner) continue;
            if (std::memcmp(inside ? pa.at(ax / scale, ay / scale) : black, pb.at(x, y), 3) != 0) {
                std::fprintf(stderr, "test_pictures: pixel %d,%d differs\n", x, y);
                return 1;
            }
        }
    return 0;
}

int grid(const char* expected_path, const char* picture_path) {
    tools_test::Grid expected;
    std::string error;
    if (!tools_test::read_grid(expected_path, expected, error)) {
        std::fprintf(stderr, "test_pictures: %s\n", error.c_str());
        return 2;
    }
    RgbImage picture;
    if (!read_rgb(picture_path, picture)) return 2;
    int differences = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const std::optional<tools_test::Rgb> want = expected.at(x, y);
            if (!want) continue;
            const bool in_grid = y < int(expected.rows.size()) && x < int(expected.rows[y].size());
            const char c = in_grid ? expected.rows[y][x] : ' ';
            const uint8_t* got = picture.at(x, y);
            if (std::memcmp(got, want->data(), 3) != 0 && ++differences <= 10)
                std::fprintf(stderr,
                             "test_pictures: pixel %d,%d is %02x%02x%02x, expected %02x%02x%02x "
                             "(`%c')\n",
                             x, y, got[0], got[1], got[2], (*want)[0], (*want)[1], (*want)[2], c);
        }
    if (differences) std::fprintf(stderr, "test_pictures: %d pixels differ\n", differences);
    return differences ? 1 : 0;
}

int recoloured(const char* a, const char* b, int x0, int y0, int x1, int y1) {
    RgbImage pa, pb;
    if (!read_rgb(a, pa) || !read_rgb(b, pb)) return 2;
    if (pa.width != pb.width || pa.height != pb.height || x0 < 0 || y0 < 0 || x1 >= pa.width ||
        y1 >= pa.height || x0 > x1 || y0 > y1) {
        std::fprintf(stderr, "test_pictures: the sizes or the box do not fit\n");
        return 2;
    }
    auto rgb = [](const uint8_t* p) { return uint32_t(p[0] << 16 | p[1] << 8 | p[2]); };
    std::map<uint32_t, uint32_t> to, from;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const uint32_t ca = rgb(pa.at(x, y)), cb = rgb(pb.at(x, y));
            const auto [t, new_a] = to.try_emplace(ca, cb);
            const auto [f, new_b] = from.try_emplace(cb, ca);
            if (t->second != cb || f->second != ca) {
                std::fprintf(stderr,
                             "test_pictures: pixel %d,%d: %06x in A is %06x in B, "
                             "elsewhere A's %06x is B's %06x\n",
                             x, y, ca, cb, ca, t->second);
                return 1;
            }
        }
    if (to.size() < 2) {
        std::fprintf(stderr, "test_pictures: A shows one colour only in the box\n");
        return 1;
    }
    return 0;
}

int windows(const char* before, const char* bare, const char* after, const char* bare_after,
            bool inside_too = true) {
    RgbImage b, w, a, wa;
    if (!read_rgb(before, b) || !read_rgb(bare, w) || !read_rgb(after, a) ||
        !read_rgb(bare_after, wa))
        return 2;
    for (const RgbImage* p : {&w, &a, &wa})
        if (p->width != b.width || p->height != b.height) {
            std::fprintf(stderr, "test_pictures: the sizes differ\n");
            return 2;
        }
    int x0 = b.width, y0 = b.height, x1 = -1, y1 = -1;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            if (std::memcmp(b.at(x, y), w.at(x, y), 3) != 0) {
                x0 = std::min(x0, x), y0 = std::min(y0, y);
                x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    if (x1 < 0) {
        std::fprintf(stderr, "test_pictures: BEFORE shows no window\n");
        return 1;
    }
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            const bool inside = x0 <= x && x <= x1 && y0 <= y && y <= y1;
            if (inside && !inside_too) continue;
            if (std::memcmp(a.at(x, y), (inside ? b : wa).at(x, y), 3) != 0) {
                std::fprintf(stderr,
                             "test_pictures: pixel %d,%d differs %s the windows at %d,%d-%d,%d\n",
                             x, y, inside ? "inside" : "outside", x0, y0, x1, y1);
                return 1;
            }
        }
    return 0;
}

int print_rgb(const char* path, int x, int y) {
    RgbImage image;
    if (!read_rgb(path, image)) return 2;
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return 2;
    const uint8_t* p = image.at(x, y);
    std::printf("%02x%02x%02x\n", p[0], p[1], p[2]);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "colours") == 0) {
        const int count = std::atoi(argv[2]), width = (count + 7) / 8 * 8;
        std::vector<tools_test::Rgb8> pixels;
        for (int i = 0; i < width; ++i)
            pixels.push_back(
                {uint8_t(i % count * 15), uint8_t(255 - i % count), uint8_t(i % count >> 8)});
        tools_test::write_rgb_png(argv[3], width, 1, pixels);
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "mag") == 0) {
        tools::Picture picture;
        if (!read(argv[2], picture)) return 2;
        mag_test::MagOptions options;
        if (picture.screen == machine::ScreenMode::colours256) options.screen_mode = 0x80;
        const auto bytes = mag_test::encode_mag(picture, options).bytes;
        std::ofstream(argv[3], std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "same") == 0) return same(argv[2], argv[3], 1);
    if (argc == 5 && std::strcmp(argv[1], "scaled") == 0)
        return same(argv[2], argv[3], std::atoi(argv[4]));
    if (argc == 4 && std::strcmp(argv[1], "grid") == 0) return grid(argv[2], argv[3]);
    if (argc == 8 && std::strcmp(argv[1], "recoloured") == 0)
        return recoloured(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]),
                          std::atoi(argv[6]), std::atoi(argv[7]));
    if (argc == 6 && std::strcmp(argv[1], "windows") == 0)
        return windows(argv[2], argv[3], argv[4], argv[5]);
    if (argc == 5 && std::strcmp(argv[1], "rgb") == 0)
        return print_rgb(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    if (argc == 6 && std::strcmp(argv[1], "outside") == 0)
        return windows(argv[2], argv[3], argv[4], argv[5], false);
    if (argc == 5 && std::strcmp(argv[1], "centred") == 0)
        return same(argv[2], argv[3], std::atoi(argv[4]), Place::centred);
    if (argc == 4 && std::strcmp(argv[1], "corner") == 0)
        return same(argv[2], argv[3], 1, Place::corner);
    std::fprintf(stderr,
                 "usage: test_pictures colours N OUT | mag IN OUT | same A B | "
                 "scaled A B N | centred A B N | corner A B | grid EXPECTED B | "
                 "recoloured A B X0 Y0 X1 Y1\n");
    return 2;
}
