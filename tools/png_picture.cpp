#include "tools/png_picture.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "machine/chips/palette.h"
#include "machine/host/machine.h"

namespace tools {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// What libpng hands back. It lives outside the function that calls setjmp, so a jump out of
// libpng never leaves it half-known.
struct Decoded {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::string refusal;    // why a readable PNG does not fit the screen
    std::string png_error;  // libpng's reason for a damaged file
    uint32_t width = 0, height = 0;
    bool indexed = false;
    std::vector<machine::PaletteEntry256> plte;
    std::vector<uint8_t> data;  // 1 byte an index or 3 bytes an RGB pixel
    std::vector<png_bytep> rows;
    ~Decoded() { png_destroy_read_struct(&png, &info, nullptr); }
};

void on_png_error(png_structp png, png_const_charp message) {
    static_cast<Decoded*>(png_get_error_ptr(png))->png_error = message;
    png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

bool decode(std::FILE* file, Decoded& d) {
    if (setjmp(png_jmpbuf(d.png))) return false;
    png_init_io(d.png, file);
    png_read_info(d.png, d.info);
    d.width = png_get_image_width(d.png, d.info);
    d.height = png_get_image_height(d.png, d.info);
    if (d.width > uint32_t(machine::screen_width) || d.height > uint32_t(machine::screen_height)) {
        d.refusal = "is " + std::to_string(d.width) + " x " + std::to_string(d.height) +
                    " pixels; the screen takes at most 640 x 400";
        return false;
    }
    const int color_type = png_get_color_type(d.png, d.info);
    d.indexed = color_type == PNG_COLOR_TYPE_PALETTE;
    if (d.indexed) {
        png_colorp colors = nullptr;
        int count = 0;
        png_get_PLTE(d.png, d.info, &colors, &count);
        for (int i = 0; i < count; ++i)
            d.plte.push_back({colors[i].green, colors[i].red, colors[i].blue});
        png_set_packing(d.png);
    } else {
        // Transparency is not part of a palette screen: alpha is dropped.
        png_set_strip_16(d.png);
        png_set_strip_alpha(d.png);
        png_set_expand_gray_1_2_4_to_8(d.png);
        png_set_gray_to_rgb(d.png);
    }
    png_set_interlace_handling(d.png);
    png_read_update_info(d.png, d.info);
    const std::size_t row_bytes = png_get_rowbytes(d.png, d.info);
    if (row_bytes != d.width * (d.indexed ? 1u : 3u)) {
        d.refusal = "has a pixel layout that cannot be read";
        return false;
    }
    d.data.resize(row_bytes * d.height);
    d.rows.resize(d.height);
    for (uint32_t y = 0; y < d.height; ++y) d.rows[y] = d.data.data() + y * row_bytes;
    png_read_image(d.png, d.rows.data());
    png_read_end(d.png, nullptr);
    return true;
}

bool to_picture(const Decoded& d, Picture& picture, std::string& error) {
    picture.width = int(d.width);
    picture.height = int(d.height);
    const std::size_t count = std::size_t(d.width) * d.height;
    if (d.indexed) {
        for (std::size_t i = 0; i < d.plte.size() && i < picture.palette256.size(); ++i)
            picture.palette256[i] = d.plte[i];
        for (uint8_t index : d.data)
            if (index >= d.plte.size()) {
                error = "uses a colour that its palette does not hold";
                return false;
            }
        picture.pixels = d.data;
    } else {
        // The distinct colours, numbered in the order they first appear.
        std::map<std::tuple<uint8_t, uint8_t, uint8_t>, uint8_t> number_of;
        picture.pixels.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            const uint8_t* rgb = &d.data[3 * i];
            const auto [at, added] = number_of.try_emplace(std::tuple(rgb[0], rgb[1], rgb[2]),
                                                           uint8_t(number_of.size()));
            if (added) {
                if (number_of.size() > picture.palette256.size()) {
                    error = "has more than 256 colours; the screen shows at most 256";
                    return false;
                }
                picture.palette256[at->second] = {rgb[1], rgb[0], rgb[2]};
            }
            picture.pixels[i] = at->second;
        }
    }
    choose_screen(picture);
    return true;
}

}  // namespace

bool read_png_picture(const std::string& path, Picture& picture, std::string& error) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = "cannot be opened";
        return false;
    }
    png_byte signature[8] = {};
    if (std::fread(signature, 1, 8, file.get()) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
        error = "is not a PNG picture";
        return false;
    }
    auto decoded = std::make_unique<Decoded>();
    decoded->png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, decoded.get(), on_png_error, on_png_warning);
    if (decoded->png) decoded->info = png_create_info_struct(decoded->png);
    if (!decoded->info) {
        error = "cannot be read: out of memory";
        return false;
    }
    png_set_sig_bytes(decoded->png, 8);
    if (!decode(file.get(), *decoded)) {
        error = !decoded->refusal.empty() ? decoded->refusal
                                          : "is a damaged PNG picture (" + decoded->png_error + ")";
        return false;
    }
    Picture result;
    if (!to_picture(*decoded, result, error)) return false;
    picture = std::move(result);
    return true;
}

}  // namespace tools
