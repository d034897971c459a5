/*
 * Runs the sample generator into a scratch folder and compares its output with the committed
 * samples. The picture is compared after decoding, by pixels and palette, while the palette and
 * doll files must match byte for byte. Further checks on sizes and header bytes hold the samples
 * to the formats they are meant to show. A change to the generator therefore needs the samples to
 * be written again.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "scratch_dir.h"
#include "tools/png_picture.h"

namespace {

// A file that cannot be opened gives an empty vector, so it shows up as a difference in the
// comparison.
std::vector<char> bytes_of(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The samples in the repository are what samples/draw_doll.cpp draws, and fit the screen.
TEST(Samples, AreWhatTheGeneratorDraws) {
    test_support::ScratchDir scratch{"samples"};
    const std::filesystem::path& dir = scratch.root();
    std::filesystem::create_directories(dir / "doll");
    const std::string command = std::string(DRAW_DOLL) + " " + (dir / "doll.png").string() + " " +
                                (dir / "doll.kcf").string() + " " + (dir / "doll").string();
    ASSERT_EQ(std::system(command.c_str()), 0);

    tools::Picture committed, drawn;
    std::string error;
    ASSERT_TRUE(tools::read_png_picture(SAMPLES_DIR "/doll.png", committed, error)) << error;
    ASSERT_TRUE(tools::read_png_picture((dir / "doll.png").string(), drawn, error)) << error;
    EXPECT_EQ(committed.width, 640);
    EXPECT_EQ(committed.height, 400);
    EXPECT_EQ(committed.pixels, drawn.pixels);
    EXPECT_EQ(committed.palette, drawn.palette);
    EXPECT_EQ(std::set<uint8_t>(committed.pixels.begin(), committed.pixels.end()).size(), 16u)
        << "the sample uses all 16 colours";

    const auto kcf = bytes_of(SAMPLES_DIR "/doll.kcf");
    EXPECT_EQ(kcf, bytes_of(dir / "doll.kcf"));
    // A 32-byte header and four palettes of 16 colours at 3 bytes each: 32 + 4 * 48 = 224.
    ASSERT_EQ(kcf.size(), 32u + 4 * 48);
    EXPECT_EQ(std::string(kcf.data(), 4), "KiSS");
    // The first set is the picture's own palette (green, red, blue levels of entry 1).
    EXPECT_EQ(uint8_t(kcf[32 + 3]) >> 4, committed.palette[1].red);
    EXPECT_EQ(uint8_t(kcf[32 + 4]) >> 4, committed.palette[1].green);

    // The sample doll cut from the picture: its files as the generator writes them.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "doll")) {
        const std::string name = entry.path().filename().string();
        names.insert(name);
        EXPECT_EQ(bytes_of(SAMPLES_DIR "/doll/" + name), bytes_of(entry.path())) << name;
    }
    // The loop above compares just the files that were generated; this list catches one that the
    // generator no longer writes.
    EXPECT_EQ(names, (std::set<std::string>{"body.cel", "dress.cel", "hat.cel", "lshoe.cel",
                                            "rshoe.cel", "doll.kcf", "doll.cnf"}));
    const auto palettes = bytes_of(SAMPLES_DIR "/doll/doll.kcf");
    ASSERT_EQ(palettes.size(), 32u + 10 * 48) << "ten palettes";
    EXPECT_EQ(palettes[10], 10);
    EXPECT_EQ(std::string(bytes_of(SAMPLES_DIR "/doll/dress.cel").data(), 4), "KiSS");
    EXPECT_NE(std::string(bytes_of(SAMPLES_DIR "/doll/body.cel").data(), 4), "KiSS")
        << "the body is a cel of the old layout";
}

}  // namespace
