// The screen as the palette shows it: RGBA frames and PNG snapshots.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "machine/machine.h"
#include "machine/state.h"

namespace machine {
namespace {

// spread[b] puts bit (7 - i) of b into byte i, so four spread planes OR together into the
// colour indices of eight pixels.
constexpr std::array<uint64_t, 256> spread = [] {
    std::array<uint64_t, 256> table{};
    for (int b = 0; b < 256; ++b)
        for (int i = 0; i < 8; ++i)
            if (b & (0x80 >> i)) table[b] |= uint64_t(1) << (8 * i);
    return table;
}();

std::array<uint32_t, 16> colours_of(const Palette& palette) {
    std::array<uint32_t, 16> colours{};
    for (int i = 0; i < 16; ++i) {
        const PaletteEntry& e = palette.entries[i];
        colours[i] = 0xff000000u | uint32_t(e.red * 17) << 16 | uint32_t(e.green * 17) << 8 |
                     uint32_t(e.blue * 17);
    }
    return colours;
}

}  // namespace

void Machine::render_rgba(uint32_t* pixels) const {
    const State& s = *state_;
    std::array<uint32_t, 16> colours = colours_of(s.palette);
    // Two neighbouring pixels at a time: an index byte holds the left one in its low nibble.
    struct Pair {
        uint32_t left, right;
    };
    std::array<Pair, 256> pairs;
    for (int i = 0; i < 256; ++i) pairs[i] = {colours[i & 15], colours[i >> 4]};
    const uint8_t* p0 = s.planes[0].data();
    const uint8_t* p1 = s.planes[1].data();
    const uint8_t* p2 = s.planes[2].data();
    const uint8_t* p3 = s.planes[3].data();
    for (int at = 0; at < screen_bytes; ++at) {
        uint64_t indices =
            spread[p0[at]] | spread[p1[at]] << 1 | spread[p2[at]] << 2 | spread[p3[at]] << 3;
        uint64_t packed = indices | indices >> 4;  // byte 2k: pixel 2k | pixel 2k+1 << 4
        for (int k = 0; k < 4; ++k)
            std::memcpy(pixels + 2 * k, &pairs[(packed >> (16 * k)) & 0xff], 8);
        pixels += 8;
    }
}

bool Machine::write_snapshot(const std::string& png_path, std::string& error) const {
    std::vector<uint32_t> frame(screen_width * screen_height);
    render_rgba(frame.data());
    std::vector<uint8_t> rgb(frame.size() * 3);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        rgb[3 * i] = uint8_t(frame[i] >> 16);
        rgb[3 * i + 1] = uint8_t(frame[i] >> 8);
        rgb[3 * i + 2] = uint8_t(frame[i]);
    }
    error = "snapshot " + png_path + " cannot be written";
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(png_path.c_str(), "wb"),
                                                         &std::fclose);
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, screen_width, screen_height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < screen_height; ++y) png_write_row(png, rgb.data() + y * screen_width * 3);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(file.release()) != 0) return false;
    error.clear();
    return true;
}

}  // namespace machine
