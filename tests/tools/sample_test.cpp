#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "tools/png_picture.h"

namespace {

std::vector<char> bytes_of(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The samples in the repository are what samples/draw_doll.cpp draws, and fit the screen.
TEST(Samples, AreWhatTheGeneratorDraws) {
    const auto dir = std::filesystem::temp_directory_path() / "samples_are_what_generator_draws";
    std::filesystem::create_directories(dir);
    const std::string command = std::string(DRAW_DOLL) + " " + (dir / "doll.png").string() + " " +
                                (dir / "doll.kcf").string();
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
    ASSERT_EQ(kcf.size(), 32u + 4 * 48);
    EXPECT_EQ(std::string(kcf.data(), 4), "KiSS");
    // The first set is the picture's own palette (green, red, blue levels of entry 1).
    EXPECT_EQ(uint8_t(kcf[32 + 3]) >> 4, committed.palette[1].red);
    EXPECT_EQ(uint8_t(kcf[32 + 4]) >> 4, committed.palette[1].green);
    std::filesystem::remove_all(dir);
}

}  // namespace
