/*
 * Checks MAG decoding mainly from three sides: generated pictures that are encoded and decoded
 * again, byte sequences written by hand with known pixels, and damaged files that must be refused.
 * A round trip starts from a picture with a fixed seed, passes it through encode_mag and
 * decode_picture and compares the fields. As it cannot notice a mistake that encoder and decoder
 * share, the hand-written bytes pin the format down separately. The damage cases find their target
 * bytes through the offsets that MagEncoding records, and two tests go through a real file and
 * tools::read_picture.
 */
#include "mag/picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "mag/header.h"
#include "scratch_dir.h"
#include "tests/mag/mag_encoder.h"
#include "tools/read_picture.h"

namespace {

using machine::Picture;
using mag_test::encode_mag;
using mag_test::MagEncoding;
using mag_test::MagOptions;

// Steps the caller's seed modulo 2^32 and returns its upper 16 bits, 0 to 65535. The low bits of
// such a generator have short periods (the lowest merely alternates), so taking % 2 or % 16 of the
// raw seed would give patterns instead of noise.
uint32_t next_random(uint32_t& seed) {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 16;
}

// A picture with flat areas, stripes and noise, so that every kind of unit occurs.
Picture known_picture(int x, int y, int width, int height, uint32_t seed = 1) {
    Picture p;
    p.x = x;
    p.y = y;
    p.width = width;
    p.height = height;
    p.pixels.resize(std::size_t(width) * height);
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px) {
            // Integer division sets the thirds: a width of 8 gives columns 0-1, 2-4 and 5-7, so
            // even the narrowest picture used here has all three areas. The left area keeps a
            // colour for five lines, the middle one shifts its stripes on every line, and only the
            // right one consumes random numbers.
            uint8_t v;
            if (px < width / 3)
                v = uint8_t((py / 5) % 16);
            else if (px < 2 * width / 3)
                v = uint8_t((px / 2 + py) % 3 + 4);
            else
                v = uint8_t(next_random(seed) % 16);
            p.pixels[std::size_t(py) * width + px] = v;
        }
    // Levels stay within 0 to 15, and the three components follow different formulas, so exchanged
    // components show up: entry 3 is {3, 12, 5}.
    for (int i = 0; i < 16; ++i) p.palette[i] = {uint8_t(i), uint8_t(15 - i), uint8_t(i * 7 % 16)};
    return p;
}

// A failed decode is recorded with its message but does not stop the caller, which then goes on
// with whatever is in the default-constructed picture.
Picture decode_ok(const std::vector<uint8_t>& bytes) {
    Picture out;
    std::string error;
    EXPECT_TRUE(mag::decode_picture(bytes, out, error)) << error;
    return out;
}

// The size checks are ASSERTs, which leave this helper only; the calling test carries on. The
// screen mode and the 256-colour palette are not compared here, so tests that depend on them check
// them separately.
void expect_same(const Picture& got, const Picture& want) {
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    EXPECT_EQ(got.pixels, want.pixels);
    EXPECT_EQ(got.palette, want.palette);
}

struct Geometry {
    const char* name;
    int x, y, width, height;
};

// Both round-trip tests, in 16 and in 256 colours, use this fixture, so each geometry added to the
// Sizes list runs in both.
class MagRoundTrip : public ::testing::TestWithParam<Geometry> {};

TEST_P(MagRoundTrip, DecodesBackToTheSamePixels) {
    const Geometry& g = GetParam();
    const Picture want = known_picture(g.x, g.y, g.width, g.height);
    const MagEncoding mag = encode_mag(want);
    expect_same(decode_ok(mag.bytes), want);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MagRoundTrip,
                         ::testing::Values(Geometry{"whole_screen", 0, 0, 640, 400},
                                           Geometry{"one_column", 0, 0, 8, 400},
                                           Geometry{"one_line", 0, 0, 640, 1},
                                           Geometry{"placed", 24, 37, 96, 50},
                                           Geometry{"bottom_right_corner", 632, 399, 8, 1}),
                         [](const auto& test) { return std::string(test.param.name); });

// Two unit values at random: every copy position finds matches.
Picture two_unit_picture(uint32_t seed) {
    // The position is left at its default. A line of 64 pixels is 16 units of 4 pixels, each
    // either 0, 1, 2, 3 or 15, 12, 9, 6, so any two units are equal about half the time.
    Picture p;
    p.width = 64;
    p.height = 40;
    p.pixels.resize(64 * 40);
    for (int y = 0; y < p.height; ++y)
        for (int u = 0; u < 16; ++u) {
            const bool first = next_random(seed) % 2;
            for (int k = 0; k < 4; ++k)
                p.pixels[std::size_t(y) * 64 + 4 * u + k] = uint8_t(first ? k : 15 - k * 3);
        }
    return p;
}

class MagCopyPosition : public ::testing::TestWithParam<int> {};

TEST_P(MagCopyPosition, CopiesTheUnitAtItsDistance) {
    const Picture want = two_unit_picture(uint32_t(GetParam()) * 77);
    MagOptions options;
    // Position 0 is missing from the range of parameters because a flag value of 0 means a unit
    // taken from the pixel data, not a copy.
    options.forced_position = GetParam();
    const MagEncoding mag = encode_mag(want, options);
    // Without this count the round trip could pass although hardly any unit was copied from the
    // position under test.
    ASSERT_GT(mag.uses[GetParam()], 20) << "the picture must exercise this position";
    expect_same(decode_ok(mag.bytes), want);
}

INSTANTIATE_TEST_SUITE_P(AllFifteen, MagCopyPosition, ::testing::Range(1, 16));

TEST(MagGeometry, AStartInsideAColumnCoversTheWholeColumn) {
    const Picture want = known_picture(16, 3, 32, 10);
    MagOptions options;
    options.x_start_offset = 5;  // x start 21 still means the column from 16
    expect_same(decode_ok(encode_mag(want, options).bytes), want);
}

TEST(MagGeometry, TwoHundredLinePictureHasEveryLineDoubled) {
    const Picture lines = known_picture(8, 10, 64, 190);
    MagOptions options;
    options.screen_mode = 0x01;
    const Picture got = decode_ok(encode_mag(lines, options).bytes);
    EXPECT_EQ(got.x, 8);
    EXPECT_EQ(got.y, 20);
    ASSERT_EQ(got.height, 380);
    ASSERT_EQ(got.width, 64);
    for (int y = 0; y < got.height; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_EQ(got.at(x, y), lines.at(x, y / 2)) << x << "," << y;
}

using Bytes = std::vector<uint8_t>;

// A file written byte by byte, apart from the test encoder: two lines of 8 pixels at (8, 5)
// (x start 13: the column from 8), the bytes `colour` in its palette's entry `entry`, then flag
// A, flag B and the pixel data one after another.
Bytes two_lines_at_8_5(uint8_t screen_mode, std::size_t palette_size, int entry,
                       const Bytes& colour, const Bytes& flag_a, const Bytes& flag_b,
                       const Bytes& pixels) {
    Bytes b = {'M', 'A', 'K', 'I', '0', '2', ' ', ' ', 'P',
               'C', '9', '8', 'u', 's', 'e', 'r', 0x1a};
    // The fixed part of the header is 32 bytes and the palette follows it directly: 48 bytes for
    // 16 colours, 768 for 256.
    Bytes header(32 + palette_size, 0);
    // Stores the low n bytes of v, least significant first, without a bounds check.
    const auto put = [&](std::size_t at, std::size_t v, int n) {
        for (int i = 0; i < n; ++i) header[at + i] = uint8_t(v >> (8 * i));
    };
    header[3] = screen_mode;
    put(4, 13, 2);
    put(6, 5, 2);
    put(8, 15, 2);
    put(10, 6, 2);
    // Offsets count from the start of the header, not of the file. With a 48-byte palette and one
    // byte of flag A, flag A is at 80 and flag B at 81. Flag A has no size field of its own.
    put(12, header.size(), 4);
    put(16, header.size() + flag_a.size(), 4);
    put(20, flag_b.size(), 4);
    put(24, header.size() + flag_a.size() + flag_b.size(), 4);
    put(28, pixels.size(), 4);
    // The entry must lie within the palette: entry 200 starts at byte 632 of an 800-byte header.
    std::copy(colour.begin(), colour.end(), header.begin() + 32 + 3 * entry);
    for (const Bytes* part :
         std::initializer_list<const Bytes*>{&header, &flag_a, &flag_b, &pixels})
        b.insert(b.end(), part->begin(), part->end());
    return b;
}

// Line 0: flag byte 0x01, unit 0 from the pixel data, unit 1 a copy of the unit to its left.
// Line 1: flag B 0x45 turns the kept flag byte into 0x44: both units copy the line above.
TEST(MagBytes, FlagsPixelOrderAndCopiesAsWritten) {
    // Entry 1: green 10, red 11, blue 12, the low nibbles no levels.
    const Bytes b =
        two_lines_at_8_5(0, 48, 1, {0xa7, 0xb0, 0xcf}, {0xc0}, {0x01, 0x45}, {0x12, 0x34});
    // Flag A's 0xc0 starts with two set bits, read from the top, and each takes a byte of flag B
    // that is XORed into the kept flag byte: 0 ^ 0x01 = 0x01, then 0x01 ^ 0x45 = 0x44. The high
    // nibble belongs to the left unit.
    const Picture got = decode_ok(b);
    EXPECT_EQ(got.x, 8);
    EXPECT_EQ(got.y, 5);
    ASSERT_EQ(got.width, 8);
    ASSERT_EQ(got.height, 2);
    EXPECT_EQ(got.pixels, (std::vector<uint8_t>{1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}));
    EXPECT_EQ(got.palette[1], (machine::PaletteEntry{10, 11, 12}));
}

// A 256-colour picture of the colours 0 to 255 in turns, with flat areas and noise.
Picture known_picture256(int x, int y, int width, int height) {
    Picture p = known_picture(x, y, width, height);
    uint32_t seed = 7;
    // The old colour becomes the high nibble and the low one is 3 or, at every fifth pixel, noise.
    // The largest result is 15 * 16 + 15 = 255, so nothing wraps.
    for (std::size_t i = 0; i < p.pixels.size(); ++i)
        p.pixels[i] = uint8_t(p.pixels[i] * 16 + (i % 5 == 0 ? next_random(seed) % 16 : 3));
    for (int i = 0; i < 256; ++i)
        p.palette256[std::size_t(i)] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 37)};
    // The 16-colour palette is expected to hold the high nibbles of the first 16 entries. Entry 10
    // is {10, 245, 114} in 8 bits and so {0, 15, 7} here.
    for (int i = 0; i < 16; ++i)
        p.palette[std::size_t(i)] = machine::PaletteEntry{uint8_t(i >> 4), uint8_t((255 - i) >> 4),
                                                          uint8_t(uint8_t(i * 37) >> 4)};
    p.screen = machine::ScreenMode::colours256;
    return p;
}

TEST_P(MagRoundTrip, DecodesBackToTheSamePixelsIn256Colours) {
    const Geometry& g = GetParam();
    const Picture want = known_picture256(g.x, g.y, g.width, g.height);
    MagOptions options;
    options.screen_mode = 0x80;
    const Picture got = decode_ok(encode_mag(want, options).bytes);
    expect_same(got, want);
    EXPECT_EQ(got.screen, machine::ScreenMode::colours256);
    EXPECT_EQ(got.palette256, want.palette256);
}

// The same two lines of 8 pixels at (8, 5) in 256 colours: a unit is 2 pixels, so a line has 4
// units and 2 flag bytes. Line 0: flag bytes 0x01 (unit 0 from the pixel data, unit 1 a copy of
// unit 0) and 0x00 (units 2 and 3 from the pixel data). Line 1: flag B's 0x45 and 0x44 turn
// both into 0x44: every unit copies the line above.
TEST(MagBytes, TwoPixelUnitsIn256Colours) {
    // Flag A's bits 1, 0 (line 0), 1, 1 (line 1); three units of pixel data.
    const Bytes b = two_lines_at_8_5(0x80, 768, 200, {10, 20, 30}, {0xb0}, {0x01, 0x45, 0x44},
                                     {0x12, 0xc8, 0x05, 0xff, 0x80, 0x01});
    const Picture got = decode_ok(b);
    EXPECT_EQ(got.x, 8);
    EXPECT_EQ(got.y, 5);
    ASSERT_EQ(got.width, 8);
    ASSERT_EQ(got.height, 2);
    const std::vector<uint8_t> line{0x12, 0xc8, 0x12, 0xc8, 0x05, 0xff, 0x80, 0x01};
    std::vector<uint8_t> both = line;
    both.insert(both.end(), line.begin(), line.end());
    EXPECT_EQ(got.pixels, both);
    EXPECT_EQ(got.palette256[200], (machine::PaletteEntry256{10, 20, 30}));
    EXPECT_EQ(got.screen, machine::ScreenMode::colours256);
}

// The host tool shows a 256-colour picture of at most 16 colours on the 16-colour screen.
TEST(MagFile, A256ColourPictureOfFewColoursOnThe16ColourScreen) {
    Picture few = known_picture256(0, 0, 16, 4);
    // Keeps only the low nibble, so at most 16 colours remain, all with indices 0 to 15. The
    // pixels can therefore be expected back unchanged.
    for (uint8_t& p : few.pixels) p = uint8_t(p % 16);
    Picture many = known_picture256(0, 0, 16, 4);
    MagOptions options;
    options.screen_mode = 0x80;
    test_support::ScratchDir scratch{"mag_file"};
    const std::string path = scratch.path("256.mag");
    for (const auto& [picture, screen] : {std::pair{few, machine::ScreenMode::colours16},
                                          std::pair{many, machine::ScreenMode::colours256}}) {
        const auto bytes = encode_mag(picture, options).bytes;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the file is read. Opening it again in the second round truncates the first
        // picture.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        Picture got;
        std::string error;
        ASSERT_TRUE(tools::read_picture(path, got, error)) << error;
        EXPECT_EQ(got.screen, screen);
        EXPECT_EQ(got.pixels, picture.pixels);
        EXPECT_EQ(got.palette, picture.palette);
    }
}

TEST(MagPalette, LevelsAreTheHighNibbles) {
    Picture want = known_picture(0, 0, 8, 2);
    std::vector<uint8_t> bytes = encode_mag(want).bytes;
    mag::Palette palette;
    std::string error;
    ASSERT_TRUE(mag::read_palette(bytes, palette, error)) << error;
    EXPECT_EQ(palette, want.palette);
}

// The host tool reads a MAG file from its path whole, then decodes it.
TEST(MagFile, ReadsFromDisk) {
    const Picture want = known_picture(40, 40, 120, 80);
    test_support::ScratchDir scratch{"mag_file"};
    const auto path = scratch.root() / "reads_from_disk.mag";
    const auto bytes = encode_mag(want).bytes;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    Picture got;
    std::string error;
    ASSERT_TRUE(tools::read_picture(path.string(), got, error)) << error;
    expect_same(got, want);
    // With the file gone, the same path must now give the message about opening rather than one
    // about decoding.
    std::filesystem::remove(path);
    EXPECT_FALSE(tools::read_picture(path.string(), got, error));
    EXPECT_NE(error.find("cannot be opened"), std::string::npos);
}

// --- Damaged and refused files -----------------------------------------------------------

void put32(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
    // Little-endian like the header fields; at + 3 must lie within the vector, as nothing checks
    // it.
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
uint32_t get32(const std::vector<uint8_t>& b, std::size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

// First line: units 0 and 1 equal, so the encoder writes flag byte 0x01 as flag B's first
// byte; a test can turn it into a copy from outside the picture.
Picture first_line_repeats() {
    Picture p = known_picture(0, 0, 64, 8);
    // Unit 1 becomes a copy of unit 0, while the ramp below makes units 2 and 3 differ from their
    // neighbours.
    for (int x = 0; x < 4; ++x) p.pixels[std::size_t(4 + x)] = p.pixels[std::size_t(x)];
    for (int x = 8; x < 64; ++x) p.pixels[std::size_t(x)] = uint8_t(x % 16);
    return p;
}

struct Damage {
    const char* name;
    // Runs on a fresh encoding for each case. The recorded offsets describe the bytes as encoded,
    // so they must be used before the length changes.
    std::function<void(MagEncoding&)> apply;
    const char* message_part;
};

class MagRefused : public ::testing::TestWithParam<Damage> {};

TEST_P(MagRefused, GivesAClearMessageAndDrawsNothing) {
    MagEncoding mag = encode_mag(first_line_repeats());
    // The two copy cases overwrite this byte. Changing its high nibble to 4 or 3 makes unit 0 copy
    // from above or from the left, where the first line has no source.
    ASSERT_EQ(mag.bytes[mag.flag_b_at], 0x01);
    GetParam().apply(mag);
    Picture picture;
    // An arbitrary mark: finding it again after the failure shows that the caller's picture was
    // left untouched.
    picture.width = 3;
    std::string error;
    EXPECT_FALSE(mag::decode_picture(mag.bytes, picture, error));
    EXPECT_NE(error.find(GetParam().message_part), std::string::npos) << error;
    EXPECT_EQ(picture.width, 3);
    EXPECT_TRUE(picture.pixels.empty());
}

const std::size_t flag_b_size_field = 20, pixel_size_field = 28;

// Several values sit just past a limit. An x start of 9 lies in the column from 8, so an x end of
// 0 is a whole column earlier; a start of 7 would share its column. A last line of 0x190 = 400
// means 401 lines. The offset 0xfffffff0 plus a size of 16 or more would wrap round in 32 bits and
// look small.
INSTANTIATE_TEST_SUITE_P(
    BadFiles, MagRefused,
    ::testing::Values(
        Damage{"signature", [](MagEncoding& m) { m.bytes[5] = '3'; }, "not a MAG"},
        Damage{"empty", [](MagEncoding& m) { m.bytes.clear(); }, "not a MAG"},
        Damage{"no_header", [](MagEncoding& m) { m.bytes.resize(m.header_at); },
               "header is cut short"},
        Damage{"palette_cut", [](MagEncoding& m) { m.bytes.resize(m.header_at + 60); },
               "header is cut short"},
        Damage{"256_colour_palette_cut",
               [](MagEncoding& m) {
                   m.bytes[m.header_at + 3] |= 0x80;
                   // One byte less than the 768 the palette needs. resize sets this length in
                   // either direction, adding zeros if the encoded file is shorter.
                   m.bytes.resize(m.header_at + 32 + 767);
               },
               "256-colour palette is cut short"},
        Damage{"end_before_start",
               [](MagEncoding& m) { m.bytes[m.header_at + 8] = 0, m.bytes[m.header_at + 4] = 9; },
               "end lies before its start"},
        Damage{
            "taller_than_screen",
            [](MagEncoding& m) { m.bytes[m.header_at + 10] = 0x90, m.bytes[m.header_at + 11] = 1; },
            "does not fit"},
        Damage{"200_lines_too_many",
               [](MagEncoding& m) {
                   m.bytes[m.header_at + 3] = 0x01;
                   m.bytes[m.header_at + 6] = 195;  // 8 lines from 195: 406 > 400
                   // The last line is inclusive: 195 + 8 - 1 = 202.
                   m.bytes[m.header_at + 10] = 202;
               },
               "does not fit"},
        Damage{"flag_b_short",
               [](MagEncoding& m) {
                   // Only the declared size shrinks and the bytes stay in the file, so the data
                   // runs out while decoding instead of failing the check against the file's
                   // length.
                   put32(m.bytes, m.header_at + flag_b_size_field,
                         get32(m.bytes, m.header_at + flag_b_size_field) - 1);
               },
               "flag B ends early"},
        Damage{"pixel_data_short",
               [](MagEncoding& m) {
                   // Two bytes are one whole unit of pixel data.
                   put32(m.bytes, m.header_at + pixel_size_field,
                         get32(m.bytes, m.header_at + pixel_size_field) - 2);
               },
               "pixel data ends early"},
        Damage{"flag_a_empty",
               [](MagEncoding& m) {
                   // Flag A reaches up to flag B's offset, so making the two offsets equal leaves
                   // it with no bytes.
                   put32(m.bytes, m.header_at + 16, get32(m.bytes, m.header_at + 12));
               },
               "flag A ends early"},
        Damage{"flag_b_before_flag_a", [](MagEncoding& m) { put32(m.bytes, m.header_at + 16, 4); },
               "outside the file"},
        Damage{"file_cut_short", [](MagEncoding& m) { m.bytes.pop_back(); }, "outside the file"},
        Damage{"huge_offset", [](MagEncoding& m) { put32(m.bytes, m.header_at + 24, 0xfffffff0u); },
               "outside the file"},
        Damage{"copy_from_above_the_first_line",
               [](MagEncoding& m) { m.bytes[m.flag_b_at] = 0x41; }, "outside the picture"},
        Damage{"copy_from_left_of_the_first_column",
               [](MagEncoding& m) { m.bytes[m.flag_b_at] = 0x31; }, "outside the picture"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
