// The PNG library's module: libpng's calls behind the entries of png_module.h. No C++ runtime
// is used, so that loading it brings in libpng and its own libraries alone.
#include "machine/host/png_module.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace {

void quiet_warning(png_structp, png_const_charp) {}

// libpng's own reports would only repeat what the program's message says.
void quiet_error(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

// The reason goes to the image, for the program's message about a damaged file.
void reading_error(png_structp png, png_const_charp message) {
    auto* image = static_cast<Pc98PngImage*>(png_get_error_ptr(png));
    std::strncpy(image->reason, message, sizeof image->reason - 1);
    image->reason[sizeof image->reason - 1] = '\0';
    png_longjmp(png, 1);
}

// What setjmp guards; everything that lives across it is the caller's.
int decode(png_structp png, png_infop info, std::FILE* file, Pc98PngImage* image) {
    if (setjmp(png_jmpbuf(png))) return pc98_png_damaged;
    png_init_io(png, file);
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    image->width = png_get_image_width(png, info);
    image->height = png_get_image_height(png, info);
    if (image->width > image->max_width || image->height > image->max_height)
        return pc98_png_too_large;
    image->indexed = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
    if (image->indexed) {
        png_colorp colours = nullptr;
        int count = 0;
        png_get_PLTE(png, info, &colours, &count);
        image->colours = count < 0 ? 0 : count > 256 ? 256 : count;
        for (int i = 0; i < image->colours; ++i) {
            image->palette[i][0] = colours[i].red;
            image->palette[i][1] = colours[i].green;
            image->palette[i][2] = colours[i].blue;
        }
        png_set_packing(png);
    } else {
        png_set_strip_16(png);
        png_set_strip_alpha(png);
        png_set_expand_gray_1_2_4_to_8(png);
        png_set_gray_to_rgb(png);
    }
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const std::size_t row_bytes = png_get_rowbytes(png, info);
    if (row_bytes != image->width * (image->indexed ? 1u : 3u)) return pc98_png_odd_layout;
    // Row by row for each pass, as libpng merges an interlaced picture into the rows it is given.
    for (int pass = 0; pass < passes; ++pass)
        for (uint32_t y = 0; y < image->height; ++y)
            png_read_row(png, image->pixels + y * row_bytes, nullptr);
    png_read_end(png, nullptr);
    return pc98_png_read_done;
}

int encode(png_structp png, png_infop info, std::FILE* file, const uint8_t* rgb, uint32_t width,
           uint32_t height) {
    if (setjmp(png_jmpbuf(png))) return 0;
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (uint32_t y = 0; y < height; ++y)
        png_write_row(png, const_cast<uint8_t*>(rgb) + std::size_t(y) * width * 3);
    png_write_end(png, info);
    return 1;
}

}  // namespace

extern "C" {

[[gnu::visibility("default")]] int pc98_png_read(std::FILE* file, Pc98PngImage* image) {
    image->reason[0] = '\0';
    image->colours = 0;
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, image, &reading_error, &quiet_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return pc98_png_no_memory;
    }
    const int status = decode(png, info, file, image);
    png_destroy_read_struct(&png, &info, nullptr);
    return status;
}

[[gnu::visibility("default")]] int pc98_png_write_rgb(std::FILE* file, const uint8_t* rgb,
                                                      uint32_t width, uint32_t height) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &quiet_error, &quiet_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const int written = info && encode(png, info, file, rgb, width, height);
    png_destroy_write_struct(&png, &info);
    return written;
}

}  // extern "C"
