// Pixels of the snapshots a run leaves.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fixtures.h"

namespace fixtures {

namespace {

// On failure the message is printed and false returned. The format is set between the two libpng
// calls, so that a palette or grey PNG too comes out as packed rows of 8-bit red, green and blue.
bool read_png(const std::string& path, png_image& image, std::vector<uint8_t>& pixels) {
    image = png_image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return std::fprintf(stderr, "%s: %s\n", path.c_str(), image.message), false;
    image.format = PNG_FORMAT_RGB;
    pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return std::fprintf(stderr, "%s: %s\n", path.c_str(), image.message), false;
    return true;
}

}  // namespace

// Returns 0 for equal pictures, 1 for a difference in size or pixels, 2 when either file cannot be
// read.
int compare_screens(const std::string& a_path, const std::string& b_path) {
    png_image a{}, b{};
    std::vector<uint8_t> a_pixels, b_pixels;
    if (!read_png(a_path, a, a_pixels) || !read_png(b_path, b, b_pixels)) return 2;
    if (a.width != b.width || a.height != b.height)
        return std::fprintf(stderr, "the screens differ in size\n"), 1;
    long differing = 0;
    // The box starts inside out, so the first differing pixel sets all four sides; pixels 5,7 and
    // 9,3 give x 5..9, y 3..7.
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

int print_pixel(const std::string& path, int x, int y) {
    png_image image{};
    std::vector<uint8_t> pixels;
    if (!read_png(path, image, pixels)) return 1;
    // A place outside the picture returns 1 without a message.
    if (x < 0 || y < 0 || x >= int(image.width) || y >= int(image.height)) return 1;
    const uint8_t* p = &pixels[(size_t(y) * image.width + size_t(x)) * 3];
    // Turns an 8-bit level back into a 4-bit one, as 15 * 17 = 255: 170 prints as 10.
    std::printf("%d %d %d\n", p[0] / 17, p[1] / 17, p[2] / 17);
    return 0;
}

}  // namespace fixtures
