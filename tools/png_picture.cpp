/*
 * Turns a PNG file into a picture of colour numbers with a palette. read_png_picture checks the
 * signature, gets the library's reader and has it decode into a buffer sized for the screen;
 * to_picture then copies the result out and lets choose_screen settle the screen. The caller's
 * picture is replaced only at the very end, so a failure leaves it as it was.
 */
#include "tools/png_picture.h"

#include <cstdio>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "machine/chips/palette.h"
#include "machine/host/machine.h"
#include "machine/host/png_library.h"

namespace tools {
namespace {

// unique_ptr calls this only for a file that opened, so fclose never gets null.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

bool to_picture(const Pc98PngImage& image, Picture& picture, std::string& error) {
    picture.width = int(image.width);
    picture.height = int(image.height);
    const std::size_t count = std::size_t(image.width) * image.height;
    if (image.indexed) {
        // A palette entry takes green before red, hence the order 1, 0, 2.
        for (int i = 0; i < image.colours && std::size_t(i) < picture.palette256.size(); ++i)
            picture.palette256[i] = {image.palette[i][1], image.palette[i][0], image.palette[i][2]};
        picture.pixels.assign(image.pixels, image.pixels + count);
        // An index past the file's palette is refused, as its colour would otherwise be whatever
        // the unfilled entry holds: with 4 colours, index 4 fails.
        for (uint8_t index : picture.pixels)
            if (index >= image.colours) {
                error = "uses a colour that its palette does not hold";
                return false;
            }
    } else {
        // The distinct colours, numbered in the order they first appear.
        std::map<std::tuple<uint8_t, uint8_t, uint8_t>, uint8_t> number_of;
        picture.pixels.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            const uint8_t* rgb = &image.pixels[3 * i];
            // The 257th colour would wrap to number 0, but the size test below returns before that
            // number is used.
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
    std::vector<uint8_t> signature(sizeof machine::png_signature);
    // Checked before the library is asked for, so a file that is not a PNG fails without it. The
    // reader later gets the file just past these bytes; nothing rewinds it.
    if (std::fread(signature.data(), 1, signature.size(), file.get()) != signature.size() ||
        !has_png_signature(signature)) {
        error = "is not a PNG picture";
        return false;
    }
    std::string why;
    const Pc98PngReader read = machine::png_reader(why);
    if (!read) {
        error = "cannot be read: " + why;
        return false;
    }
    // Room for the largest picture the screen takes, 3 bytes a pixel.
    auto image = std::make_unique<Pc98PngImage>();
    std::vector<uint8_t> pixels(std::size_t(machine::screen_width) * machine::screen_height * 3);
    image->max_width = machine::screen_width;
    image->max_height = machine::screen_height;
    // The image only points at this buffer, which must outlive the to_picture call below; an
    // indexed picture is read from it at one byte a pixel, a truecolour one at three.
    image->pixels = pixels.data();
    switch (read(file.get(), image.get())) {
        case pc98_png_read_done:
            break;
        case pc98_png_too_large:
            error = "is " + std::to_string(image->width) + " x " + std::to_string(image->height) +
                    " pixels; the screen takes at most 640 x 400";
            return false;
        case pc98_png_odd_layout:
            error = "has a pixel layout that cannot be read";
            return false;
        case pc98_png_no_memory:
            error = "cannot be read: out of memory";
            return false;
        default:
            error = "is a damaged PNG picture (" + std::string(image->reason) + ")";
            return false;
    }
    Picture result;
    if (!to_picture(*image, result, error)) return false;
    picture = std::move(result);
    return true;
}

}  // namespace tools
