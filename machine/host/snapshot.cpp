// PNG snapshots of the screen as the palette shows it.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "machine/host/machine.h"
#include "machine/host/replace_file.h"
#include "machine/host/state.h"

namespace machine {

namespace {

// libpng's own reports would only repeat what the snapshot's message says, without the reason.
void quiet_error(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void quiet_warning(png_structp, png_const_charp) {}

// The rows as PNG into `file`; false when libpng or a write failed.
bool write_png(std::FILE* file, const std::vector<uint8_t>& rgb) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &quiet_error, &quiet_warning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, screen_width, screen_height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < screen_height; ++y) png_write_row(png, rgb.data() + y * screen_width * 3);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::ferror(file) == 0;
}

}  // namespace

bool Machine::write_snapshot(const std::string& png_path, std::string& error) const {
    std::vector<uint32_t> frame(screen_width * screen_height);
    render_rgba(frame.data());
    std::vector<uint8_t> rgb(frame.size() * 3);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        rgb[3 * i] = uint8_t(frame[i] >> 16);
        rgb[3 * i + 1] = uint8_t(frame[i] >> 8);
        rgb[3 * i + 2] = uint8_t(frame[i]);
    }
    // Written as the image is: a snapshot that fails leaves the picture it was to replace whole.
    const std::string name = std::filesystem::path(link_target(png_path)).filename().string();
    std::string why;
    auto write = [&](std::FILE* file) { return write_png(file, rgb); };
    if (replace_file(png_path, "." + name + ".XXXXXX", write, why) != Replaced::yes) {
        error = "snapshot " + png_path + " cannot be written: " + why;
        return false;
    }
    error.clear();
    return true;
}

}  // namespace machine
