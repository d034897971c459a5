// Files around the whole-program runs of the editor.
//
//   kolva_editor_files colors FILE              writes the colour file every run starts from
//   kolva_editor_files check-kcf FILE [CHANGE]  compares FILE with that colour file as changed by
//                                               each CHANGE, "set.entry=red,green,blue" or
//                                               "set.entry=empty"; prints every difference
//   kolva_editor_files pixel PNG X Y            prints the levels "red green blue" of a pixel
//   kolva_editor_files same PNG PNG             status 0 when the two screens are the same,
//                                               else 1 and how many pixels differ and where
//   kolva_editor_files driver IMAGE             prints the resident driver's palette, one
//                                               "green red blue" line an entry
//
// The colour file holds 16 sets in the old format: entry i of set s is red i, green s, blue
// 15 - i, except that entry 14 of set 0 is empty and set 9 starts with red 2 and has red 14 at
// entry 6, ready for a gradation.
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kolva/bank/palette_store.h"
#include "machine/host/machine.h"

namespace {

constexpr int sets = 16;
constexpr int entries = 16;
constexpr size_t file_size = sets * entries * 2;

using Levels = std::array<int, 3>;  // red, green (the whole stored byte), blue

std::vector<Levels> initial_colors() {
    std::vector<Levels> colors;
    for (int s = 0; s < sets; ++s)
        for (int i = 0; i < entries; ++i) colors.push_back({i, s, 15 - i});
    colors[14] = {8, 128, 0};  // empty: the three bytes 128 as the old format keeps them
    colors[9 * entries + 0][0] = 2;
    colors[9 * entries + 6][0] = 14;
    return colors;
}

std::vector<uint8_t> encode(const std::vector<Levels>& colors) {
    std::vector<uint8_t> bytes;
    for (const Levels& c : colors) {
        bytes.push_back(uint8_t((c[0] << 4) | (c[2] & 0x0f)));
        bytes.push_back(uint8_t(c[1]));
    }
    return bytes;
}

int write_colors(const char* path) {
    std::vector<uint8_t> bytes = encode(initial_colors());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return out ? 0 : 1;
}

bool apply_change(std::vector<Levels>& colors, const char* change) {
    int s = 0, i = 0, r = 0, g = 0, b = 0;
    char rest[16] = {};
    if (std::sscanf(change, "%d.%d=%d,%d,%d", &s, &i, &r, &g, &b) == 5) {
        if (s < 0 || s >= sets || i < 0 || i >= entries) return false;
        colors[size_t(s * entries + i)] = {r, g, b};
        return true;
    }
    if (std::sscanf(change, "%d.%d=%15s", &s, &i, rest) == 3 && std::strcmp(rest, "empty") == 0 &&
        s >= 0 && s < sets && i >= 0 && i < entries) {
        colors[size_t(s * entries + i)] = {8, 128, 0};
        return true;
    }
    return false;
}

int check_kcf(const char* path, int count, char** changes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::fprintf(stderr, "%s cannot be read\n", path), 1;
    std::vector<uint8_t> got((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    std::vector<Levels> colors = initial_colors();
    for (int k = 0; k < count; ++k)
        if (!apply_change(colors, changes[k]))
            return std::fprintf(stderr, "bad change %s\n", changes[k]), 2;
    std::vector<uint8_t> want = encode(colors);
    if (got.size() != file_size)
        return std::fprintf(stderr, "%s has %zu bytes, not %zu\n", path, got.size(), file_size), 1;
    int differences = 0;
    for (size_t k = 0; k < file_size; k += 2) {
        if (got[k] == want[k] && got[k + 1] == want[k + 1]) continue;
        ++differences;
        std::fprintf(stderr, "set %zu entry %zu: red %d green %d blue %d, expected %d %d %d\n",
                     k / 32, k / 2 % 16, got[k] >> 4, got[k + 1], got[k] & 15, want[k] >> 4,
                     want[k + 1], want[k] & 15);
    }
    return differences ? 1 : 0;
}

bool read_png(const char* path, png_image& image, std::vector<uint8_t>& pixels) {
    image = png_image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path))
        return std::fprintf(stderr, "%s: %s\n", path, image.message), false;
    image.format = PNG_FORMAT_RGB;
    pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return std::fprintf(stderr, "%s: %s\n", path, image.message), false;
    return true;
}

int compare_screens(const char* a_path, const char* b_path) {
    png_image a{}, b{};
    std::vector<uint8_t> a_pixels, b_pixels;
    if (!read_png(a_path, a, a_pixels) || !read_png(b_path, b, b_pixels)) return 2;
    if (a.width != b.width || a.height != b.height)
        return std::fprintf(stderr, "the screens differ in size\n"), 1;
    long differing = 0;
    unsigned left = a.width, top = a.height, right = 0, bottom = 0;
    for (unsigned y = 0; y < a.height; ++y) {
        for (unsigned x = 0; x < a.width; ++x) {
            size_t at = (size_t(y) * a.width + x) * 3;
            if (std::memcmp(&a_pixels[at], &b_pixels[at], 3) == 0) continue;
            ++differing;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (differing == 0) return 0;
    std::fprintf(stderr, "%ld pixels differ, within x %u..%u, y %u..%u\n", differing, left, right,
                 top, bottom);
    return 1;
}

int print_pixel(const char* path, int x, int y) {
    png_image image{};
    std::vector<uint8_t> pixels;
    if (!read_png(path, image, pixels)) return 1;
    if (x < 0 || y < 0 || x >= int(image.width) || y >= int(image.height)) return 1;
    const uint8_t* p = &pixels[(size_t(y) * image.width + size_t(x)) * 3];
    std::printf("%d %d %d\n", p[0] / 17, p[1] / 17, p[2] / 17);
    return 0;
}

int print_driver(const char* path) {
    machine::Machine m;
    std::string error;
    if (!m.load_image(path, error)) return std::fprintf(stderr, "%s\n", error.c_str()), 1;
    kolva::PaletteStore store{m};
    store.resident = store.find_resident_palette();
    if (store.resident.is_null()) return std::fprintf(stderr, "no driver in %s\n", path), 1;
    for (const machine::PaletteEntry& c : store.resident_palette())
        std::printf("%d %d %d\n", c.green, c.red, c.blue);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string command = argc > 1 ? argv[1] : "";
    if (command == "colors" && argc == 3) return write_colors(argv[2]);
    if (command == "check-kcf" && argc >= 3) return check_kcf(argv[2], argc - 3, argv + 3);
    if (command == "pixel" && argc == 5)
        return print_pixel(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    if (command == "driver" && argc == 3) return print_driver(argv[2]);
    if (command == "same" && argc == 4) return compare_screens(argv[2], argv[3]);
    std::fprintf(stderr,
                 "usage: kolva_editor_files colors FILE | check-kcf FILE [CHANGE...] | "
                 "pixel PNG X Y | driver IMAGE | same PNG PNG\n");
    return 2;
}
