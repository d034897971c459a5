/*
 * Checks parse_config_line() on single lines, without files. A table of lines gives the return
 * value and the one colour that may change; further tests cover repeated lines and the echo on
 * stderr. Numbers are written red, green, blue but stored green first, and they are cut to a byte:
 * 300 becomes 300 - 256 = 44 and -1 becomes 255.
 */
#include <gtest/gtest.h>

#include <string>

#include "kolva/settings/config_files.h"
#include "kolva/settings/settings.h"

namespace kolva {
namespace {

// One line and its outcome. When key is null, expected is not looked at, and all four colours must
// keep their defaults.
struct LineCase {
    const char* line;
    int result;
    machine::PaletteEntry Settings::*key;  // null: no colour may change
    machine::PaletteEntry expected;        // green, red, blue
};

// WindowColor starts as 10,10,10, FontColor as 0,0,0.
const LineCase line_cases[] = {
    {"WindowColor=1,2,3", 1, &Settings::WindowColor, {2, 1, 3}},
    {"WindowColor = 1, 2, 3", 1, &Settings::WindowColor, {2, 1, 3}},
    {"WindowColor = 1, 2, 3\n", 1, &Settings::WindowColor, {2, 1, 3}},
    {" WindowColor = 1, 2, 3", 0, nullptr, {}},
    {"windowcolor = 1,2,3", 0, nullptr, {}},
    {"WindowColor2 = 4,5,6", 1, &Settings::WindowColor2, {5, 4, 6}},
    {"WindowColor = 7,8", 1, &Settings::WindowColor, {8, 7, 10}},
    {"WindowColor = x", 0, nullptr, {}},
    {"WindowColor = 300,1,1", 1, &Settings::WindowColor, {1, 44, 1}},
    {"WindowColor = -1,0,0", 1, &Settings::WindowColor, {0, 255, 0}},
    {";kolva:FontColor = 1,1,1", 1, &Settings::FontColor, {1, 1, 1}},
    {";kolva:;FontColor = 1,1,1", 0, nullptr, {}},
    {";FontColor = 1,1,1", 0, nullptr, {}},
    {";KOLVA:FontColor = 1,1,1", 0, nullptr, {}},
    {"FontColor2 = 9,8,7", 1, &Settings::FontColor2, {8, 9, 7}},
    {"FontColor = 4,5,6 trailing words", 1, &Settings::FontColor, {5, 4, 6}},
    {"", 0, nullptr, {}},
    {"   \n", 0, nullptr, {}},
    {"Unknown = 1,2,3", 0, nullptr, {}},
};

class ConfigLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(ConfigLine, TakesOnlyWhatMatches) {
    const LineCase& c = GetParam();
    Settings settings;
    const Settings before;
    EXPECT_EQ(parse_config_line(settings, c.line, false), c.result);
    // All four colours are compared, so a value that lands in the wrong one is caught too. A null
    // c.key equals none of these pointers, so want is then the default each time.
    for (auto key : {&Settings::WindowColor, &Settings::WindowColor2, &Settings::FontColor,
                     &Settings::FontColor2}) {
        machine::PaletteEntry want = key == c.key ? c.expected : before.*key;
        EXPECT_EQ(settings.*key, want) << "line \"" << c.line << "\"";
    }
}

// These cases run as the suite Lines/ConfigLine, apart from the plain TEST(ConfigLine, ...) below,
// which does not use the class.
INSTANTIATE_TEST_SUITE_P(Lines, ConfigLine, ::testing::ValuesIn(line_cases));

TEST(ConfigLine, ALaterLineOverridesAnEarlierOne) {
    Settings settings;
    parse_config_line(settings, "FontColor = 1,1,1", false);
    parse_config_line(settings, "FontColor = 2,3", false);
    // The second line has only red 2 and green 3, so blue keeps the 1 of the first.
    EXPECT_EQ(settings.FontColor, (machine::PaletteEntry{3, 2, 1}));
}

TEST(ConfigLineEcho, ATakenLineIsEchoedWithTheStoredValues) {
    struct EchoCase {
        const char* line;
        const char* echo;
    };
    const EchoCase cases[] = {
        {"WindowColor = 3,4,5", "WindowColor = 3,4,5\n"},
        {";kolva:FontColor2=1,2,3", "FontColor2 = 1,2,3\n"},
        {"WindowColor = 7", "WindowColor = 7,10,10\n"},
        {"WindowColor = 260,0,0", "WindowColor = 4,0,0\n"},
        {";WindowColor = 3,4,5", ""},
        {"nothing here", ""},
    };
    for (const EchoCase& c : cases) {
        // Fresh settings for each case: the echo of "WindowColor = 7" fills green and blue from
        // the defaults, giving 7,10,10.
        Settings settings;
        ::testing::internal::CaptureStderr();
        parse_config_line(settings, c.line, true);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.echo) << c.line;
    }
}

TEST(ConfigLineEcho, NothingIsEchoedWithoutDebugMode) {
    Settings settings;
    ::testing::internal::CaptureStderr();
    // The same line as the first echo case, so only the flag makes the difference.
    parse_config_line(settings, "WindowColor = 3,4,5", false);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace kolva
