// PNG snapshots of the screen as the palette shows it.
#include <cstdio>
#include <filesystem>
#include <vector>

#include "machine/host/machine.h"
#include "machine/host/png_library.h"
#include "machine/host/replace_file.h"
#include "machine/host/state.h"

namespace machine {

bool Machine::write_snapshot(const std::string& png_path, std::string& error) const {
    std::string why;
    if (const Pc98PngWriter write_png = png_writer(why)) {
        std::vector<uint32_t> frame(screen_width * screen_height);
        render_rgba(frame.data());
        std::vector<uint8_t> rgb(frame.size() * 3);
        for (std::size_t i = 0; i < frame.size(); ++i) {
            rgb[3 * i] = uint8_t(frame[i] >> 16);
            rgb[3 * i + 1] = uint8_t(frame[i] >> 8);
            rgb[3 * i + 2] = uint8_t(frame[i]);
        }
        // Written as the image is: a snapshot that fails leaves the picture it was to replace
        // whole.
        const std::string name = std::filesystem::path(link_target(png_path)).filename().string();
        auto write = [&](std::FILE* file) {
            return write_png(file, rgb.data(), screen_width, screen_height) &&
                   std::ferror(file) == 0;
        };
        if (replace_file(png_path, "." + name + ".XXXXXX", write, why) == Replaced::yes) {
            error.clear();
            return true;
        }
    }
    error = "snapshot " + png_path + " cannot be written: " + why;
    return false;
}

}  // namespace machine
