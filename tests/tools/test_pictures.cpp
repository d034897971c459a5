// Pictures for the whole-program runs of pc98:
//   test_pictures seventeen OUT.png     a truecolour PNG of 17 colours
//   test_pictures mag IN.png OUT.mag    the picture as MAG, through the tests' encoder
//   test_pictures same A.png B.png      exit 0 when every pixel has the same colour in both
//   test_pictures scaled A.png B.png N  the same, B being A scaled N times by repeating pixels
//   test_pictures centred A.png B.png N the same, A scaled N times in the middle of B on black
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/tools/mag_encoder.h"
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

int same(const char* a, const char* b, int scale, bool centred = false) {
    RgbImage pa, pb;
    if (!read_rgb(a, pa) || !read_rgb(b, pb)) return 2;
    const bool fits = centred ? pa.width * scale <= pb.width && pa.height * scale <= pb.height
                              : pa.width * scale == pb.width && pa.height * scale == pb.height;
    if (!fits) {
        std::fprintf(stderr, "test_pictures: %d x %d does not hold %d x %d scaled %d times\n",
                     pb.width, pb.height, pa.width, pa.height, scale);
        return 1;
    }
    const int left = (pb.width - pa.width * scale) / 2, top = (pb.height - pa.height * scale) / 2;
    constexpr uint8_t black[3] = {0, 0, 0};
    for (int y = 0; y < pb.height; ++y)
        for (int x = 0; x < pb.width; ++x) {
            const int ax = x - left, ay = y - top;
            const bool inside =
                ax >= 0 && ay >= 0 && ax < pa.width * scale && ay < pa.height * scale;
            if (std::memcmp(inside ? pa.at(ax / scale, ay / scale) : black, pb.at(x, y), 3) != 0) {
                std::fprintf(stderr, "test_pictures: pixel %d,%d differs\n", x, y);
                return 1;
            }
        }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "seventeen") == 0) {
        std::vector<tools_test::Rgb8> pixels;
        for (int i = 0; i < 17; ++i) pixels.push_back({uint8_t(i * 15), uint8_t(255 - i), 0});
        tools_test::write_rgb_png(argv[2], 17, 1, pixels);
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "mag") == 0) {
        tools::Picture picture;
        if (!read(argv[2], picture)) return 2;
        const auto bytes = tools_test::encode_mag(picture).bytes;
        std::ofstream(argv[3], std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "same") == 0) return same(argv[2], argv[3], 1);
    if (argc == 5 && std::strcmp(argv[1], "scaled") == 0)
        return same(argv[2], argv[3], std::atoi(argv[4]));
    if (argc == 5 && std::strcmp(argv[1], "centred") == 0)
        return same(argv[2], argv[3], std::atoi(argv[4]), true);
    std::fprintf(stderr,
                 "usage: test_pictures seventeen OUT | mag IN OUT | same A B | scaled A B N"
                 " | centred A B N\n");
    return 2;
}
