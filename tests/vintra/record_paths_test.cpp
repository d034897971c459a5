// A quiet run takes 12-bit records, and 3-byte records kept in their layout, through the
// conversion as their own bytes; a verbose run decodes every entry to list it. On the same random
// palettes of every layout, with every kind of option, both must end alike.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "conversion.h"

namespace {

using namespace vintra_test;

struct Layout {
    const char* name;
    bool kissgs;
    uint8_t bits;
    uint16_t colors;
};

// The old layout, then KISS/GS ones: 16 and 256 colours at 12 and 24 bits, fewer than 16 and
// one more than 16, 3-byte entries of other depths, and entries of one and four bytes.
constexpr Layout layouts[] = {
    {"old", false, 12, 16},      {"gs12x16", true, 12, 16}, {"gs12x256", true, 12, 256},
    {"gs12x4", true, 12, 4},     {"gs12x17", true, 12, 17}, {"gs24x16", true, 24, 16},
    {"gs24x256", true, 24, 256}, {"gs24x5", true, 24, 5},   {"gs20x16", true, 20, 16},
    {"gs8x16", true, 8, 16},     {"gs32x16", true, 32, 16},
};

struct Options {
    int16_t gslevel;
    uint8_t all;
    bool cut;  // the input's last record cut short
};

// The layout kept, a KISS/GS header written, the old format; ten palettes or all of them, the
// last of all cut short.
constexpr Options option_sets[] = {{-1, 0, false}, {-1, 1, true}, {0, 0, false}, {0, 1, false},
                                   {1, 1, false},  {5, 0, false}, {-9, 1, true}};

constexpr int16_t rotate_counts[] = {0, 3, 15, 16, 19, -1, -5, -17, 32767, -32768, 7, 9, -8};

// Random records of `layout` over more bytes than one block of records holds, half the entries
// of 12-bit ones with an inherit mark. A headerless input is twelve palettes, of which the
// conversion takes ten.
Bytes random_input(const Layout& layout, std::mt19937& random) {
    const std::size_t record = (layout.bits + 7) / 8 * std::size_t(layout.colors);
    const uint16_t count =
        layout.kissgs ? uint16_t(std::min<std::size_t>(65535, 400000 / record)) : uint16_t(12);
    Bytes input = layout.kissgs ? header(0x10, layout.bits, layout.colors, count) : Bytes{};
    std::uniform_int_distribution<int> byte(0, 255);
    for (std::size_t i = 0; i < count * record; ++i) {
        uint8_t b = uint8_t(byte(random));
        if (layout.bits == 12 && i % 2 == 1 && byte(random) < 128) b &= 0x0f;
        input.push_back(b);
    }
    if (!layout.kissgs) input[0] = 'k';  // never the start of a header
    return input;
}

TEST(RecordPaths, QuietAndVerboseRunsEndAlike) {
    std::mt19937 random(28);
    std::size_t turn = 0;
    for (const Layout& layout : layouts) {
        const Bytes whole = random_input(layout, random);
        for (const Options& options : option_sets) {
            const int16_t rotate = rotate_counts[turn++ % std::size(rotate_counts)];
            const Bytes input = options.cut ? kcf_test::cut(whole, 1 + turn % 5) : whole;
            vintra::Settings quiet = rotate_by(rotate, options.all, options.gslevel);
            vintra::Settings verbose = quiet;
            verbose.verbose = 1;
            SCOPED_TRACE(std::string(layout.name) + " -g" + std::to_string(options.gslevel) +
                         (options.all ? " -a" : "") + (options.cut ? " cut" : "") + " -p" +
                         std::to_string(rotate));
            const Conversion a = convert(input, quiet), b = convert(input, verbose);
            EXPECT_EQ(a.status, b.status);
            EXPECT_GT(a.out.size(), 32u);
            EXPECT_TRUE(a.out == b.out) << "the outputs differ";
            // The listing comes before the message that ends the run.
            EXPECT_TRUE(b.err.ends_with(a.err)) << a.err;
            EXPECT_GT(b.err.size(), a.err.size());
        }
    }
}

}  // namespace
