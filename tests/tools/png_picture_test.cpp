/*
 * Feeds generated PNG files to tools::read_png_picture and checks the pixels, palette, screen and
 * error text that come back. The parameterised tests write a file from a table row, read it again
 * and compare the result with numbers worked out from the same row. Colours come from one formula,
 * color_of, so the expected palette can be recomputed without keeping a copy of it. Three groups
 * cover successful reads: up to 16 colours, greys, and more than 16 colours, where the 8-bit
 * levels must survive. The last group feeds unusable input and checks that the caller's picture is
 * left as it was.
 */
#include "tools/png_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "scratch_dir.h"
#include "tests/tools/png_writer.h"

namespace {

using tools_test::Rgb8;

// Meant for i from 0 to 15. The high nibbles are i for red, 15 - i for green and i * 5 mod 16 for
// blue, so two colours stay apart even after reduction to 4 bits. Colour 3 is red 51, green 207,
// blue 248, with high nibbles 3, 12 and 15.
Rgb8 color_of(int i) {  // distinct colours whose high nibbles are distinct too
    return {uint8_t(i * 16 + 3), uint8_t(255 - i * 16), uint8_t((i * 5 % 16) * 16 + 8)};
}

// One picture to write and read back. The `at` function must return numbers below `colors`, and
// `colors` may not exceed 16, because the expected numbering is kept in a table of 16.
struct PngCase {
    const char* name;
    int width, height;
    int colors;                       // distinct colours in the picture
    std::function<int(int, int)> at;  // colour number 0..colors-1 of a pixel
    enum Kind { indexed, indexed_high, rgb, rgba } kind;
    int bit_depth;
};

class PngRead : public ::testing::TestWithParam<PngCase> {};

// Builds the picture as colour numbers first, so the same numbers can be written as indices or as
// RGB pixels and later serve as the reference for the result.
TEST_P(PngRead, GivesPixelsAndPaletteOfTheFile) {
    const PngCase& c = GetParam();
    std::vector<uint8_t> numbers(std::size_t(c.width) * c.height);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            numbers[std::size_t(y) * c.width + x] = uint8_t(c.at(x, y));
    test_support::ScratchDir scratch{"png_test"};
    const std::string path = scratch.path("in.png");
    if (c.kind == PngCase::indexed || c.kind == PngCase::indexed_high) {
        // indexed_high puts the colours at entries 200 and up of a 256-entry palette.
        const int base = c.kind == PngCase::indexed_high ? 200 : 0;
        // A plain indexed file gets a palette of exactly `colors` entries, while the high variant
        // leaves entries 0 to 199 and those after the used ones black. Those unused entries must
        // not take up numbers in the result.
        std::vector<Rgb8> palette(c.kind == PngCase::indexed_high ? 256 : c.colors);
        for (int i = 0; i < c.colors; ++i) palette[base + i] = color_of(i);
        std::vector<uint8_t> indices(numbers);
        // The indices are shifted by the same base as the palette, so colour 15 is stored as index
        // 215 in the high variant. `numbers` itself stays unshifted for the comparison below.
        for (uint8_t& v : indices) v = uint8_t(v + base);
        tools_test::write_indexed_png(path, c.width, c.height, indices, palette, c.bit_depth);
    } else {
        std::vector<Rgb8> pixels(numbers.size());
        for (std::size_t i = 0; i < numbers.size(); ++i) pixels[i] = color_of(numbers[i]);
        tools_test::write_rgb_png(path, c.width, c.height, pixels, c.kind == PngCase::rgba);
    }

    tools::Picture picture;
    std::string error;
    ASSERT_TRUE(tools::read_png_picture(path, picture, error)) << error;
    EXPECT_EQ(picture.x, 0);
    EXPECT_EQ(picture.y, 0);
    ASSERT_EQ(picture.width, c.width);
    ASSERT_EQ(picture.height, c.height);
    // Indexed files with entries 0..15 keep their numbers; the others are numbered in the
    // order their colours first appear.
    std::vector<int> index_of(16, -1);
    // `index_of` maps a colour number to the number expected in the result, with -1 for a colour
    // not met yet. With reversed16 the first pixel is colour 15, so it is expected as 0, colour 14
    // as 1, and so on.
    int next = 0;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const int n = numbers[i];
        if (c.kind == PngCase::indexed)
            index_of[n] = n;
        else if (index_of[n] < 0)
            index_of[n] = next++;
        ASSERT_EQ(picture.pixels[i], index_of[n]) << "pixel " << i;
    }
    for (int n = 0; n < c.colors; ++n) {
        // A colour that does not occur has no expected number, and its -1 would index outside the
        // palette.
        if (index_of[n] < 0) continue;
        const machine::PaletteEntry& entry = picture.palette[index_of[n]];
        const Rgb8 rgb = color_of(n);
        // Palette entries are ordered green, red, blue, unlike Rgb8. Colour 3 therefore has to
        // come back as {12, 3, 15}.
        EXPECT_EQ(entry, (machine::PaletteEntry{uint8_t(rgb.green >> 4), uint8_t(rgb.red >> 4),
                                                uint8_t(rgb.blue >> 4)}))
            << "colour " << n;
    }
}

int stripes16(int x, int y) {
    return (x / 3 + y) % 16;
}
// Starts at colour 15 and counts down, so numbering by first appearance gives other numbers than
// the colours' own. A reader that sorted colours or kept their original numbers would fail here.
int reversed16(int x, int y) {
    return 15 - (x + 2 * y) % 16;
}
int checker2(int x, int y) {
    return (x + y) % 2;
}
int four(int x, int y) {
    return (x * y) % 4;
}

// The narrow pictures at 1, 2 and 4 bits have rows that end inside a byte: 19 pixels at 1 bit take
// 19 bits, and PNG starts the next row on a fresh byte. The 640 x 400 cases sit exactly on the
// size limit that the refusals below exceed by one. The names become test names, so they must be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Pictures, PngRead,
    ::testing::Values(
        PngCase{"indexed4", 37, 11, 16, stripes16, PngCase::indexed, 4},
        PngCase{"indexed1", 19, 5, 2, checker2, PngCase::indexed, 1},
        PngCase{"indexed2", 9, 9, 4, four, PngCase::indexed, 2},
        PngCase{"indexed8", 20, 20, 16, stripes16, PngCase::indexed, 8},
        PngCase{"indexed_high_entries", 20, 7, 16, reversed16, PngCase::indexed_high, 8},
        PngCase{"rgb", 33, 17, 16, reversed16, PngCase::rgb, 8},
        PngCase{"rgba", 16, 16, 16, stripes16, PngCase::rgba, 8},
        PngCase{"whole_screen", 640, 400, 16, stripes16, PngCase::indexed, 4},
        PngCase{"one_colour", 640, 400, 1, [](int, int) { return 0; }, PngCase::rgb, 8}),
    [](const auto& test) { return std::string(test.param.name); });

struct GrayCase {
    int bit_depth;
    uint16_t step;  // the file level of grey n is n * step
};

class PngGray : public ::testing::TestWithParam<GrayCase> {};

// Writes one row of 40 pixels that runs from the brightest grey down to black and then repeats.
// The brightest grey must become number 0, so the expected numbers rise while the levels fall.
TEST_P(PngGray, GreysBecomeEqualLevelsInTheOrderTheyAppear) {
    const auto [depth, step] = GetParam();
    // A 1-bit file can hold just two greys; the deeper ones are held to 16 so that the picture
    // still fits the 16-colour palette.
    const int greys = std::min(16, 1 << depth);
    std::vector<uint16_t> levels;
    for (int i = 0; i < 40; ++i) levels.push_back(uint16_t((greys - 1 - i % greys) * step));
    test_support::ScratchDir scratch{"png_test"};
    const std::string path = scratch.path("grey.png");
    tools_test::write_gray_png(path, 40, 1, levels, depth);
    tools::Picture picture;
    std::string error;
    ASSERT_TRUE(tools::read_png_picture(path, picture, error)) << error;
    for (int i = 0; i < 40; ++i) ASSERT_EQ(picture.pixels[i], i % greys);
    for (int n = 0; n < greys; ++n) {
        // The 8-bit grey of the first colour's level, reduced to the palette's 4 bits.
        const int level8 = depth == 16 ? ((greys - 1 - n) * step) >> 8
                                       : ((greys - 1 - n) * step) * 255 / ((1 << depth) - 1);
        // The three deeper formats meet at the same value. For n = 5 the level is 10 at 4 bits,
        // 170 at 8 bits and 43690 at 16 bits; each gives an 8-bit grey of 170 and a palette level
        // of 10.
        const uint8_t level4 = uint8_t(level8 >> 4);
        EXPECT_EQ(picture.palette[n], (machine::PaletteEntry{level4, level4, level4})) << n;
    }
}

// Each step spreads the greys over the full range of its depth: 15 * 17 is 255 and 15 * 4369 is
// 65535, the highest levels of 8 and 16 bits.
INSTANTIATE_TEST_SUITE_P(Depths, PngGray,
                         ::testing::Values(GrayCase{1, 1}, GrayCase{4, 1}, GrayCase{8, 17},
                                           GrayCase{16, 4369}));

// Entry 16 starts as a second copy of colour 0 and then gets red 4 in place of 3. Both reduce to
// red 0 at 4 bits, so the seventeenth colour is noticed only if colours are counted at 8 bits.
std::vector<Rgb8> colors_17() {
    std::vector<Rgb8> pixels;
    for (int i = 0; i < 17; ++i) pixels.push_back(color_of(i % 16));
    // The 17th differs from colour 0 only below the high nibble: still a colour of its own.
    pixels[16].red = uint8_t(color_of(0).red + 1);
    return pixels;
}

// Pictures of more than 16 colours go to the 256-colour screen with their 8-bit levels: an
// indexed one keeps its numbers, a truecolour one gets its colours numbered in the order they
// first appear.
TEST(PngRead256, MoreThan16ColoursKeepTheirLevels) {
    test_support::ScratchDir scratch{"png_test"};
    struct Case {
        const char* name;
        std::vector<uint8_t> pixels;  // the picture's colour numbers
        std::vector<Rgb8> colours;    // by colour number
        bool indexed;
    };
    // The file's indices run from 15 to 31, and palette entries 0 to 14 stay black and unused. The
    // indices must come back unchanged, whereas the 16-colour pictures with high entries above are
    // renumbered from 0.
    std::vector<uint8_t> seventeen_at_15;
    std::vector<Rgb8> palette_32(32);
    for (int i = 0; i < 17; ++i) {
        seventeen_at_15.push_back(uint8_t(15 + i));
        palette_32[std::size_t(15 + i)] = colors_17()[std::size_t(i)];
    }
    std::vector<uint8_t> all_256, in_order_17;
    std::vector<Rgb8> colours_256;
    // Pixels run from colour 255 down to 0. Red equals i, which keeps the 256 colours distinct
    // although green wraps around.
    for (int i = 0; i < 256; ++i) {
        all_256.push_back(uint8_t(255 - i));
        colours_256.push_back({uint8_t(i), uint8_t(i * 7), uint8_t(255 - i)});
    }
    for (int i = 0; i < 17; ++i) in_order_17.push_back(uint8_t(i));
    const Case cases[] = {
        {"17 indexed colours at entries 15 to 31", seventeen_at_15, palette_32, true},
        {"256 indexed colours", all_256, colours_256, true},
        {"17 truecolour colours", in_order_17, colors_17(), false},
        {"256 truecolour colours", all_256, colours_256, false},
    };
    for (const Case& c : cases) {
        const std::string path = scratch.path("in.png");
        const int width = int(c.pixels.size());
        if (c.indexed) {
            tools_test::write_indexed_png(path, width, 1, c.pixels, c.colours, 8);
        } else {
            std::vector<Rgb8> rgb;
            for (uint8_t n : c.pixels) rgb.push_back(c.colours[n]);
            tools_test::write_rgb_png(path, width, 1, rgb);
        }
        tools::Picture picture;
        std::string error;
        ASSERT_TRUE(tools::read_png_picture(path, picture, error)) << c.name << ": " << error;
        EXPECT_EQ(picture.screen, machine::ScreenMode::colours256) << c.name;
        ASSERT_EQ(picture.width, width) << c.name;
        for (int x = 0; x < width; ++x) {
            // Truecolour pictures are numbered in the order of their colours here.
            const uint8_t number = c.indexed ? c.pixels[std::size_t(x)] : uint8_t(x);
            ASSERT_EQ(picture.pixels[std::size_t(x)], number) << c.name << " pixel " << x;
            // The colour is looked up by the number written to the file, not by the number read
            // back. In the 256-colour truecolour case pixel 0 has number 0 but shows colour 255,
            // which is red 255, green 249, blue 0.
            const Rgb8 rgb = c.colours[c.pixels[std::size_t(x)]];
            ASSERT_EQ(picture.palette256[number],
                      (machine::PaletteEntry256{rgb.green, rgb.red, rgb.blue}))
                << c.name << " colour " << int(number);
        }
        // The 16-colour palette must be filled as well, with the high nibbles of the first 8-bit
        // entries; entry 0 stands for them here.
        const machine::PaletteEntry256 first = picture.palette256[0];
        EXPECT_EQ(picture.palette[0],
                  (machine::PaletteEntry{uint8_t(first.green >> 4), uint8_t(first.red >> 4),
                                         uint8_t(first.blue >> 4)}))
            << c.name << ": the 16-colour palette";
    }
}

// `make` puts the bad file at the given path, or writes nothing when the missing file is itself
// the case. `message_part` is a fragment, so the rest of the message may change freely.
struct Refusal {
    const char* name;
    std::function<void(const std::string& path)> make;
    const char* message_part;
};

class PngRefused : public ::testing::TestWithParam<Refusal> {};

TEST_P(PngRefused, GivesAClearMessageAndLeavesThePictureAlone) {
    const Refusal& r = GetParam();
    test_support::ScratchDir scratch{"png_test"};
    const std::string path = scratch.path("bad.png");
    r.make(path);
    tools::Picture picture;
    // Recognisable values that no case would produce, so a reader that cleared or partly filled
    // the picture before failing is caught.
    picture.width = 7;
    picture.pixels = {1, 2, 3};
    std::string error;
    EXPECT_FALSE(tools::read_png_picture(path, picture, error));
    EXPECT_NE(error.find(r.message_part), std::string::npos) << error;
    EXPECT_EQ(picture.width, 7);
    EXPECT_EQ(picture.pixels, (std::vector<uint8_t>{1, 2, 3}));
}

void write_text(const std::string& path, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // reader opens the file.
    std::ofstream(path) << text;
}

void write_cut_png(const std::string& path) {
    std::vector<Rgb8> pixels(64 * 64);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = color_of(int(i * 7 % 16));
    tools_test::write_rgb_png(path, 64, 64, pixels);
    // Half the file still includes the PNG signature at its start, so the failure has to be
    // reported as damage and not as a file of another kind.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
}

INSTANTIATE_TEST_SUITE_P(
    BadFiles, PngRefused,
    ::testing::Values(Refusal{"more_than_256_rgb_colours",
                              [](const std::string& p) {
                                  std::vector<Rgb8> pixels;
                                  // The green byte turns 1 at i = 256, where red wraps to 0. That
                                  // keeps pixel 256 apart from pixel 0 and gives 257 distinct
                                  // colours, one more than allowed.
                                  for (int i = 0; i < 257; ++i)
                                      pixels.push_back({uint8_t(i), uint8_t(i >> 8), 9});
                                  tools_test::write_rgb_png(p, 257, 1, pixels);
                              },
                              "more than 256 colours"},
                      Refusal{"too_wide",
                              [](const std::string& p) {
                                  // One pixel over the width limit and a single black colour, so
                                  // nothing but the size can cause the refusal.
                                  tools_test::write_rgb_png(p, 641, 1, std::vector<Rgb8>(641));
                              },
                              "at most 640 x 400"},
                      Refusal{"too_tall",
                              [](const std::string& p) {
                                  tools_test::write_rgb_png(p, 1, 401, std::vector<Rgb8>(401));
                              },
                              "at most 640 x 400"},
                      Refusal{"text_file",
                              [](const std::string& p) { write_text(p, "not a picture at all"); },
                              "not a PNG"},
                      Refusal{"cut_short", write_cut_png, "damaged PNG"},
                      Refusal{"missing", [](const std::string&) {}, "cannot be opened"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
