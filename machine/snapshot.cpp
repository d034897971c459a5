// PNG snapshots of the screen as the palette shows it.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

#include "machine/machine.h"
#include "machine/state.h"

namespace machine {

// Renders the screen to 32-bit pixels, drops their top byte to get RGB, and hands the rows to
// libpng. The error text is set before the first step that can fail and cleared only once the file
// has closed cleanly, so every early return leaves it in place.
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
    // libpng reports a failure by jumping back here. The vectors and the file are built before
    // this point, so returning still releases them.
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
    // Closing flushes buffered bytes, so a full disk may show only now; release() keeps the
    // pointer from closing the file again.
    if (std::fclose(file.release()) != 0) return false;
    error.clear();
    return true;
}

}  // namespace machine
