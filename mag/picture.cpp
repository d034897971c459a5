#include "mag/picture.h"

#include <array>
#include <optional>

#include "mag/header.h"

namespace mag {
namespace {

constexpr std::array<int, 16> copy_dx{0, 1, 2, 4, 0, 1, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0};
constexpr std::array<int, 16> copy_dy{0, 0, 0, 0, 1, 1, 2, 2, 2, 4, 4, 4, 8, 8, 8, 16};

// A stream of the file: [offset, offset + size) counted from the header, read front to back.
class Stream {
  public:
    Stream(std::span<const uint8_t> file, std::size_t start, uint64_t offset, uint64_t size) {
        if (start + offset + size <= file.size())
            bytes_ = file.subspan(start + std::size_t(offset), std::size_t(size));
        else
            valid_ = false;
    }
    bool valid() const { return valid_; }
    std::optional<uint8_t> next_byte() {
        if (pos_ >= bytes_.size()) return std::nullopt;
        return bytes_[pos_++];
    }
    std::optional<bool> next_bit() {  // most significant bit of each byte first
        if (bit_ / 8 >= bytes_.size()) return std::nullopt;
        const bool bit = bytes_[bit_ / 8] & (0x80 >> (bit_ % 8));
        ++bit_;
        return bit;
    }

  private:
    std::span<const uint8_t> bytes_;
    std::size_t pos_ = 0;
    std::size_t bit_ = 0;
    bool valid_ = true;
};

// The three streams of a picture's body, each bounded by the file.
struct Body {
    Stream flag_a, flag_b, pixel;
    Body(std::span<const uint8_t> file, const Header& h)
        : flag_a(file, h.start, h.flag_a_offset, uint64_t(h.flag_b_offset) - h.flag_a_offset),
          flag_b(file, h.start, h.flag_b_offset, h.flag_b_size),
          pixel(file, h.start, h.pixel_offset, h.pixel_size) {}
};

// The flag byte of a pair of units, which keeps the byte of the line above unless flag A's next
// bit says it changes: then flag B's next byte flips its bits.
bool next_flags(Body& body, uint8_t& flags, std::string& error) {
    const auto changed = body.flag_a.next_bit();
    if (!changed) {
        error = "is a damaged MAG picture: flag A ends early";
        return false;
    }
    if (!*changed) return true;
    const auto x = body.flag_b.next_byte();
    if (!x) {
        error = "is a damaged MAG picture: flag B ends early";
        return false;
    }
    flags ^= *x;
    return true;
}

// Unit u of line y, by its action: 0 takes the next two bytes of the pixel stream, any other
// copies a unit decoded before it. `out` holds lines of `units` units.
bool decode_unit(Body& body, int action, int u, int y, int units, std::vector<uint16_t>& out,
                 std::string& error) {
    uint16_t& unit = out[std::size_t(y) * units + u];
    if (action == 0) {
        const auto hi = body.pixel.next_byte();
        const auto lo = body.pixel.next_byte();
        if (!hi || !lo) {
            error = "is a damaged MAG picture: its pixel data ends early";
            return false;
        }
        unit = uint16_t(*hi << 8 | *lo);
        return true;
    }
    const int sx = u - copy_dx[action];
    const int sy = y - copy_dy[action];
    if (sx < 0 || sy < 0) {
        error = "is a damaged MAG picture: it copies from outside the picture";
        return false;
    }
    unit = out[std::size_t(sy) * units + sx];
    return true;
}

// Decodes the units (2 bytes each) of `lines` lines of `units` units.
bool decode_units(std::span<const uint8_t> file, const Header& h, int units, int lines,
                  std::vector<uint16_t>& out, std::string& error) {
    Body body(file, h);
    if (h.flag_b_offset < h.flag_a_offset || !body.flag_a.valid() || !body.flag_b.valid() ||
        !body.pixel.valid()) {
        error = "is a damaged MAG picture: its data lies outside the file";
        return false;
    }
    std::vector<uint8_t> flag_line(std::size_t(units / 2), 0);
    out.assign(std::size_t(units) * lines, 0);
    for (int y = 0; y < lines; ++y) {
        for (int i = 0; i < units / 2; ++i) {
            if (!next_flags(body, flag_line[i], error)) return false;
            if (!decode_unit(body, flag_line[i] >> 4, 2 * i, y, units, out, error) ||
                !decode_unit(body, flag_line[i] & 0x0f, 2 * i + 1, y, units, out, error))
                return false;
        }
    }
    return true;
}

}  // namespace

bool decode_picture(std::span<const uint8_t> bytes, machine::Picture& picture, std::string& error) {
    Header h;
    if (!find_header(bytes, h, error)) return false;
    machine::Picture result;
    const bool colours256 = h.screen_mode & mode_256_colours;
    if (colours256 && !palette256_after(bytes, h, result.palette256)) {
        error = "is a damaged MAG picture: its 256-colour palette is cut short";
        return false;
    }
    if (h.x_start > h.x_end || h.y_start > h.y_end) {
        error = "is a damaged MAG picture: its end lies before its start";
        return false;
    }
    const int line_height = h.screen_mode & mode_200_lines ? 2 : 1;
    // Every picture covers whole 8-pixel columns, a 256-colour one too (the format leaves that
    // to the reader): 4 of its units of 2 pixels make a column, as 2 units of 4 pixels do in
    // a 16-colour picture.
    const int x0 = h.x_start & ~7;
    const int width = (h.x_end | 7) - x0 + 1;
    const int lines = h.y_end - h.y_start + 1;
    // A 200-line picture counts its place in 200-line lines too: both are doubled, so that it
    // lands where a viewer in 400-line mode shows it.
    const int y0 = h.y_start * line_height;
    if (!machine::fits_screen(x0, y0, width, lines * line_height)) {
        error = "does not fit on the 640 x 400 screen";
        return false;
    }
    // A unit's 2 bytes hold 4 pixels of 4 bits, high nibble first, or 2 of 8 bits.
    const int unit_pixels = colours256 ? 2 : 4, bits = colours256 ? 8 : 4;
    const int units_a_line = width / unit_pixels;
    std::vector<uint16_t> units;
    if (!decode_units(bytes, h, units_a_line, lines, units, error)) return false;

    result.x = x0;
    result.y = y0;
    result.width = width;
    result.height = lines * line_height;
    result.screen = colours256 ? machine::ScreenMode::colours256 : machine::ScreenMode::colours16;
    result.palette = palette_after(bytes, h);
    result.pixels.resize(std::size_t(width) * result.height);
    const int mask = (1 << bits) - 1;
    for (int y = 0; y < result.height; ++y) {
        const uint16_t* line = &units[std::size_t(y / line_height) * units_a_line];
        uint8_t* row = &result.pixels[std::size_t(y) * width];
        for (int x = 0; x < width; ++x)
            row[x] = uint8_t(line[x / unit_pixels] >> (16 - bits * (x % unit_pixels + 1)) & mask);
    }
    picture = std::move(result);
    return true;
}

}  // namespace mag
