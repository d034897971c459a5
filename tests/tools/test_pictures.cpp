// Pictures for the whole-program runs of pc98:
//   test_pictures seventeen OUT.png     a truecolour PNG of 17 colours
//   test_pictures mag IN.png OUT.mag    the picture as MAG, through the tests' encoder
//   test_pictures same A.png B.png      exit 0 when every pixel has the same colour in both
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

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

int same(const char* a, const char* b) {
    tools::Picture pa, pb;
    if (!read(a, pa) || !read(b, pb)) return 2;
    if (pa.width != pb.width || pa.height != pb.height) {
        std::fprintf(stderr, "test_pictures: sizes differ\n");
        return 1;
    }
    for (int y = 0; y < pa.height; ++y)
        for (int x = 0; x < pa.width; ++x)
            if (!(pa.palette[pa.at(x, y)] == pb.palette[pb.at(x, y)])) {
                std::fprintf(stderr, "test_pictures: pixel %d,%d differs\n", x, y);
                return 1;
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
    if (argc == 4 && std::strcmp(argv[1], "same") == 0) return same(argv[2], argv[3]);
    std::fprintf(stderr, "usage: test_pictures seventeen OUT | mag IN OUT | same A B\n");
    return 2;
}
