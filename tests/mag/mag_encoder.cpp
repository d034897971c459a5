/*
 * Turns a picture into the bytes of a MAG file held in memory. Pixels are packed into 16-bit
 * units, and a unit equal to an earlier one is replaced by a 4-bit copy action; the others go out
 * as they are. The actions are then compared with those of the line above, which gives a bit
 * stream marking the changes and a byte stream holding them. The header comes last in the work
 * though it precedes the streams, as its offsets depend on their sizes.
 */
#include "tests/mag/mag_encoder.h"

namespace mag_test {
namespace {

// Read as pairs: action n copies from copy_dx[n] units to the left and copy_dy[n] lines up, so 1
// is the unit just before and 15 is 16 lines above. Entry 0 means no copy.
constexpr std::array<int, 16> copy_dx{0, 1, 2, 4, 0, 1, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0};
constexpr std::array<int, 16> copy_dy{0, 0, 0, 0, 1, 1, 2, 2, 2, 4, 4, 4, 8, 8, 8, 16};

// Low byte first: 0x1234 in two bytes becomes 0x34, 0x12. The bytes are overwritten, so `out` must
// already reach that far.
void put_word(std::vector<uint8_t>& out, std::size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + i] = uint8_t(value >> (8 * i));
}

}  // namespace

MagEncoding encode_mag(const machine::Picture& picture, const MagOptions& options) {
    const bool colours256 = options.screen_mode & 0x80;
    // A unit: 4 pixels of 4 bits, or 2 of 8 bits.
    const int unit_pixels = colours256 ? 2 : 4, bits = colours256 ? 8 : 4;
    const int units = picture.width / unit_pixels;
    std::vector<uint16_t> unit(std::size_t(units) * picture.height);
    for (int y = 0; y < picture.height; ++y)
        for (int u = 0; u < units; ++u) {
            // The leftmost pixel ends up in the highest bits: 4-bit pixels 1, 2, 3, 4 make 0x1234.
            uint16_t v = 0;
            for (int k = 0; k < unit_pixels; ++k)
                v = uint16_t(v << bits | picture.at(unit_pixels * u + k, y));
            unit[std::size_t(y) * units + u] = v;
        }

    MagEncoding result;
    std::vector<uint8_t> flag_a, flag_b, pixel;
    // Kept from line to line; the zeros make the first line's flags count as changes from "no
    // copy".
    std::vector<uint8_t> previous(std::size_t(units / 2), 0);
    int bit = 0;
    for (int y = 0; y < picture.height; ++y) {
        std::vector<int> action(std::size_t(units), 0);
        for (int u = 0; u < units; ++u) {
            const uint16_t v = unit[std::size_t(y) * units + u];
            // The lowest matching position wins. Sources lie to the left or above, so a decoder
            // has already restored them.
            for (int n = 1; n < 16 && action[u] == 0; ++n) {
                if (options.forced_position != 0 && n != options.forced_position) continue;
                const int sx = u - copy_dx[n], sy = y - copy_dy[n];
                if (sx >= 0 && sy >= 0 && unit[std::size_t(sy) * units + sx] == v) action[u] = n;
            }
            ++result.uses[action[u]];
            if (action[u] == 0) {
                pixel.push_back(uint8_t(v >> 8));
                pixel.push_back(uint8_t(v));
            }
        }
        for (int i = 0; i < units / 2; ++i) {
            const uint8_t flags = uint8_t(action[2 * i] << 4 | action[2 * i + 1]);
            const uint8_t change = flags ^ previous[i];
            previous[i] = flags;
            // The bit count runs on across lines, so one byte may hold the end of one line and the
            // start of the next.
            if (bit % 8 == 0) flag_a.push_back(0);
            // Flags 0x11 below 0x10 store 0x01; equal flags cost only a zero bit.
            if (change) {
                flag_a.back() |= uint8_t(0x80 >> (bit % 8));
                flag_b.push_back(change);
            }
            ++bit;
        }
    }

    std::vector<uint8_t>& out = result.bytes;
    const std::string lead = "MAKI02  PC98" + options.user + " " + options.comment + "\x1a";
    out.assign(lead.begin(), lead.end());
    result.header_at = out.size();
    const std::size_t palette_bytes = colours256 ? 768 : 48;
    std::vector<uint8_t> header(32 + palette_bytes, 0);
    header[3] = options.screen_mode;
    // Only the stated start moves: with x 8, width 16 and offset 3 the header says 11 to 23, while
    // the pixels still begin at 8.
    const int x_start = picture.x + options.x_start_offset;
    put_word(header, 4, uint32_t(x_start), 2);
    put_word(header, 6, uint32_t(picture.y), 2);
    put_word(header, 8, uint32_t(picture.x + picture.width - 1), 2);
    put_word(header, 10, uint32_t(picture.y + picture.height - 1), 2);
    // Offsets count from the header's start, not the file's: 80 with 16 colours, 800 with 256.
    const uint32_t flag_a_offset = uint32_t(32 + palette_bytes);
    const uint32_t flag_b_offset = flag_a_offset + uint32_t(flag_a.size());
    const uint32_t pixel_offset = flag_b_offset + uint32_t(flag_b.size());
    put_word(header, 12, flag_a_offset, 4);
    put_word(header, 16, flag_b_offset, 4);
    put_word(header, 20, uint32_t(flag_b.size()), 4);
    put_word(header, 24, pixel_offset, 4);
    put_word(header, 28, uint32_t(pixel.size()), 4);
    for (int i = 0; i < 16 && !colours256; ++i) {
        const machine::PaletteEntry& c = picture.palette[i];
        header[32 + 3 * i] = uint8_t(c.green << 4 | (i & 15));
        header[33 + 3 * i] = uint8_t(c.red << 4 | (15 - i));
        header[34 + 3 * i] = uint8_t(c.blue << 4 | 9);
    }
    for (int i = 0; i < 256 && colours256; ++i) {
        const machine::PaletteEntry256& c = picture.palette256[i];
        header[32 + 3 * i] = c.green;
        header[33 + 3 * i] = c.red;
        header[34 + 3 * i] = c.blue;
    }
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), flag_a.begin(), flag_a.end());
    result.flag_b_at = out.size();
    result.flag_b_size = flag_b.size();
    out.insert(out.end(), flag_b.begin(), flag_b.end());
    result.pixel_at = out.size();
    result.pixel_size = pixel.size();
    out.insert(out.end(), pixel.begin(), pixel.end());
    return result;
}

}  // namespace mag_test
