/*
 * Feeds single lines to the parser and the flag reader, without a file, and checks which settings
 * change and which keep their values. Parsing stores positions as they come, even off the screen;
 * bringing them back is a separate step, tested last.
 */
#include <gtest/gtest.h>

#include "kolva/settings/state_file.h"

namespace kolva {
namespace {

TEST(StateLine, PositionsTakeUpToTwoNumbers) {
    struct Case {
        const char* line;
        ScreenPos main, about, files;
    };
    // Numbers are taken until the text stops matching, and the rest keep their defaults: "10" sets
    // only x, and in "7 ,8" the space before the comma ends the match, so y stays 40. A number too
    // large for 16 bits wraps: 70000 - 65536 = 4464. Keys must match in case and begin at the
    // first character.
    const Case cases[] = {
        {"position 352,40", {352, 40}, {200, 100}, {24, 48}},
        {"position 1, 2\n", {1, 2}, {200, 100}, {24, 48}},
        {"position 10", {10, 40}, {200, 100}, {24, 48}},
        {"position -50, 900", {-50, 900}, {200, 100}, {24, 48}},
        {"position   7 ,8", {7, 40}, {200, 100}, {24, 48}},
        {"about.position 600, 380", {352, 40}, {600, 380}, {24, 48}},
        {"files.position -5, 300", {352, 40}, {200, 100}, {-5, 300}},
        {"files.position 70000, 1", {352, 40}, {200, 100}, {4464, 1}},
        {"Position 1, 2", {352, 40}, {200, 100}, {24, 48}},
        {" position 1, 2", {352, 40}, {200, 100}, {24, 48}},
    };
    for (const Case& c : cases) {
        Settings settings;
        parse_state_line(settings, c.line);
        EXPECT_EQ(settings.main_pos, c.main) << c.line;
        EXPECT_EQ(settings.about_pos, c.about) << c.line;
        EXPECT_EQ(settings.files_pos, c.files) << c.line;
    }
}

TEST(StateFlag, OnlyTrueAndFalseChangeTheByte) {
    struct Case {
        const char* line;
        uint8_t before;
        int result;
        uint8_t after;
    };
    // The result says whether a word was read after the key, not whether it was understood: "true"
    // gives 1 yet leaves the byte alone. "files.sortFalse" matches because a space in a scan
    // format also accepts no space at all.
    const Case cases[] = {
        {"files.sort True\n", 0, 1, 1},   {"files.sort False\n", 1, 1, 0},
        {"files.sort true\n", 0, 1, 0},   {"files.sort 1\n", 0, 1, 0},
        {"files.sort Truely\n", 0, 1, 0}, {"files.sort    False", 7, 1, 0},
        {"files.sort\n", 1, 0, 1},        {"files.lower False\n", 1, 0, 1},
        {"files.sortFalse\n", 1, 1, 0},
    };
    for (const Case& c : cases) {
        uint8_t flag = c.before;
        EXPECT_EQ(read_state_flag(c.line, "files.sort %s\n", &flag), c.result) << c.line;
        EXPECT_EQ(flag, c.after) << c.line;
    }
}

TEST(StateFlag, AVeryLongWordIsReadSafely) {
    std::string line = "files.mask " + std::string(1000, 'T');
    uint8_t flag = 1;
    EXPECT_EQ(read_state_flag(line.c_str(), "files.mask %s\n", &flag), 1);
    // A thousand T's are a word, but neither True nor False, so the flag keeps its value.
    EXPECT_EQ(flag, 1);
}

TEST(StateLine, EachFlagKeyReachesItsOwnByte) {
    Settings settings;
    parse_state_line(settings, "files.sort False");
    parse_state_line(settings, "files.lower False");
    parse_state_line(settings, "files.stat True");
    EXPECT_EQ(settings.files_sort, 0);
    EXPECT_EQ(settings.files_lower, 0);
    EXPECT_EQ(settings.files_stat, 1);
    // Still the default: the three lines before must not reach this byte.
    EXPECT_EQ(settings.files_mask, 1);
    parse_state_line(settings, "files.mask False");
    EXPECT_EQ(settings.files_mask, 0);
}

TEST(ClampWindowPositions, KeepsTheAboutWindowAndFileSelectorOnTheScreen) {
    Settings settings;
    settings.main_pos = {-50, 900};
    settings.about_pos = {600, 380};
    settings.files_pos = {-5, 300};
    clamp_window_positions(settings);
    // The main window is left out of the clamping and may stay off the screen.
    EXPECT_EQ(settings.main_pos, (ScreenPos{-50, 900}));
    EXPECT_EQ(settings.about_pos, (ScreenPos{480, 308}));
    EXPECT_EQ(settings.files_pos, (ScreenPos{0, 160}));
}

}  // namespace
}  // namespace kolva
