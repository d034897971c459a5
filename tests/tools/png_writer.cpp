/*
 * Packs pixel values into PNG rows and writes them with libpng. The three public writers differ
 * only in how they lay out a row; each builds all its rows in memory and hands them to write_png,
 * which makes the libpng calls in their required order and turns a failure into a
 * std::runtime_error. Samples below 8 bits are packed with the leftmost pixel in the highest bits,
 * as PNG demands.
 */
#include "tests/tools/png_writer.h"

#include <png.h>

#include <cstdio>
#include <stdexcept>

namespace tools_test {
namespace {

// `rows` needs one entry per picture line, each already packed to the full row length for the
// width, depth and colour type, because libpng reads that many bytes from the bare pointer.
// `palette` is null for colour types without one.
void write_png(const std::string& path, int width, int height, int bit_depth, int color_type,
               const std::vector<Rgb8>* palette, const std::vector<std::vector<uint8_t>>& rows) {
    std::vector<png_color> plte;
    if (palette)
        for (const Rgb8& c : *palette) plte.push_back({c.red, c.green, c.blue});
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw std::runtime_error("cannot write " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, where setjmp then returns nonzero. The palette
    // is built before this point because a jump does not run the destructors of objects created
    // after it.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        throw std::runtime_error("libpng failed on " + path);
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), bit_depth, color_type,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Comes after the IHDR call, since libpng checks the palette against the colour type and
    // depth, and before png_write_info, which writes both chunks.
    if (palette) png_set_PLTE(png, info, plte.data(), int(plte.size()));
    png_write_info(png, info);
    for (const auto& row : rows) png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

}  // namespace

void write_indexed_png(const std::string& path, int width, int height,
                       const std::vector<uint8_t>& indices, const std::vector<Rgb8>& palette,
                       int bit_depth) {
    // Rounds up to whole bytes: 9 pixels of 2 bits are 18 bits and take 3 bytes. The bytes start
    // at zero, which the OR below relies on.
    std::vector<std::vector<uint8_t>> rows(std::size_t(height),
                                           std::vector<uint8_t>((width * bit_depth + 7) / 8));
    const int per_byte = 8 / bit_depth;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // For depth 2 and x = 5, per_byte is 4, so the pixel is second in byte 1 and is
            // shifted by 8 - 2 * 2 = 4. An index must be below 2^bit_depth, or its extra bits
            // would run into the pixel to its left.
            const int shift = 8 - bit_depth * (x % per_byte + 1);
            rows[y][x / per_byte] |= uint8_t(indices[std::size_t(y) * width + x] << shift);
        }
    write_png(path, width, height, bit_depth, PNG_COLOR_TYPE_PALETTE, &palette, rows);
}

void write_gray_png(const std::string& path, int width, int height,
                    const std::vector<uint16_t>& levels, int bit_depth) {
    const std::size_t row_bytes = (std::size_t(width) * bit_depth + 7) / 8;
    std::vector<std::vector<uint8_t>> rows(height, std::vector<uint8_t>(row_bytes, 0));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint16_t v = levels[std::size_t(y) * width + x];
            if (bit_depth == 16) {
                // PNG stores 16-bit samples with the high byte first. This depth needs its own
                // branch because 8 / 16 is 0, and the packing below would divide by it.
                rows[y][2 * x] = uint8_t(v >> 8);
                rows[y][2 * x + 1] = uint8_t(v);
            } else {
                const int per_byte = 8 / bit_depth;
                const int shift = 8 - bit_depth * (x % per_byte + 1);
                rows[y][x / per_byte] |= uint8_t(v << shift);
            }
        }
    write_png(path, width, height, bit_depth, PNG_COLOR_TYPE_GRAY, nullptr, rows);
}

void write_rgb_png(const std::string& path, int width, int height, const std::vector<Rgb8>& pixels,
                   bool with_alpha) {
    const int channels = with_alpha ? 4 : 3;
    std::vector<std::vector<uint8_t>> rows(std::size_t(height),
                                           std::vector<uint8_t>(std::size_t(width) * channels));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgb8& c = pixels[std::size_t(y) * width + x];
            uint8_t* p = &rows[y][std::size_t(x) * channels];
            p[0] = c.red;
            p[1] = c.green;
            p[2] = c.blue;
            // Columns alternate between opaque and fully transparent while the colours stay as
            // given, so a reader that blends or drops transparent pixels gives a different
            // picture.
            if (with_alpha) p[3] = uint8_t(x % 2 ? 0 : 255);
        }
    write_png(path, width, height, 8, with_alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
              nullptr, rows);
}

}  // namespace tools_test
