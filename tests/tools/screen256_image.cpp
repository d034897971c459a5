// A machine image on the 256-colour screen, for the whole-program runs of pc98 on it:
//   screen256_image IMAGE EXPECTED.png [KCF]
// IMAGE shows a picture of all 256 entries (pixel x, y in entry (x + 2y) mod 256, each entry a
// colour of its own) with no palette driver; EXPECTED.png is that screen as it must show, and
// KCF, where given, a 256-colour KISS/GS palette file of the same colours.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "machine/host/machine.h"
#include "tests/tools/png_writer.h"
#include "tools/commands.h"

namespace {

machine::PaletteEntry256 colour(int i) {
    return {uint8_t(i), uint8_t(255 - i), uint8_t(i * 37)};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: screen256_image IMAGE EXPECTED.png [KCF]\n");
        return 2;
    }
    machine::Picture picture;
    picture.width = machine::screen_width;
    picture.height = machine::screen_height;
    picture.screen = machine::ScreenMode::colours256;
    for (int i = 0; i < 256; ++i) picture.palette256[i] = colour(i);
    std::vector<tools_test::Rgb8> expected;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const auto index = uint8_t(x + 2 * y);
            picture.pixels.push_back(index);
            const machine::PaletteEntry256& e = colour(index);
            expected.push_back({e.red, e.green, e.blue});
        }
    machine::Config config;
    config.virtual_clock = true;
    machine::Machine m(config);
    std::string error;
    if (!tools::load_picture(m, picture, error) || !m.save_image(argv[1], error)) {
        std::fprintf(stderr, "screen256_image: %s\n", error.c_str());
        return 1;
    }
    tools_test::write_rgb_png(argv[2], picture.width, picture.height, expected);
    if (argc == 4) {
        std::vector<uint8_t> kcf(32, 0);
        kcf[0] = 'K', kcf[1] = 'i', kcf[2] = 'S', kcf[3] = 'S', kcf[4] = 0x10, kcf[5] = 24;
        kcf[9] = 1, kcf[10] = 1;  // 256 colours, one palette
        for (const machine::PaletteEntry256& e : picture.palette256)
            for (uint8_t level : {e.red, e.green, e.blue}) kcf.push_back(level);
        std::ofstream(argv[3], std::ios::binary)
            .write(reinterpret_cast<const char*>(kcf.data()), std::streamsize(kcf.size()));
    }
    return 0;
}
