/*
 * Checks how a command line turns into settings. Table rows run one argument list each through
 * read_command_line and compare a flat snapshot of the result with the defaults plus the changes
 * the row names. Further tests call apply_option and split_program_path directly to look at the
 * program directory and name, which the snapshot leaves out, and others check the usage text and
 * the pairing of window colours. Wherever settings are read, the test builds its own Options, so
 * nothing carries over from one test to the next.
 */
#include "kolva/settings/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kolva {
namespace {

// Flat copy of the settings the table checks. parse and defaults fill it by position, so a field
// added or moved here has to change in both.
struct Parsed {
    bool ok;
    std::string color_file;
    std::string lumo_dir;
    bool debug_mode, zet_debug, skip_setup;
    int16_t color_mode;
    int16_t window, window2, font, font2;
    int16_t divisor;
};

// Puts a program name in front, because read_command_line takes an argv-style array and the first
// element becomes program_name. The vector dies on return, but its elements point at string
// literals, which stay valid for whatever options still refers to.
Parsed parse(std::vector<const char*> args, Options& options) {
    args.insert(args.begin(), "kolva");
    bool ok = read_command_line(options, int(args.size()), args.data());
    const pc98::UiColors& c = options.colors;
    return {ok,
            options.color_file,
            options.lumo_dir,
            options.debug_mode,
            options.zet_debug,
            options.skip_setup,
            options.color_mode,
            c.window_color_index,
            c.window_color2_index,
            c.font_color_index,
            c.font_color2_index,
            options.software_tick_divisor};
}

struct OptionCase {
    const char* name;
    std::vector<const char*> args;
    Parsed expected;
};

// Defaults: colour file, lumo dir, mode 2, indices 7, 8, 0, 15, divisor 0.
const Parsed defaults{true, "kolvatemp.kcf", "/lumo", false, false, false, 2, 7, 8, 0, 15, 0};

// p arrives by value, so change edits a copy and the shared defaults stay as they are. The lambdas
// may capture nothing, or they would not convert to a plain function pointer.
Parsed with(Parsed p, void (*change)(Parsed&)) {
    change(p);
    return p;
}

class OptionTable : public ::testing::TestWithParam<OptionCase> {};

TEST_P(OptionTable, SetsTheSettings) {
    Options options;
    ::testing::internal::CaptureStderr();
    // The -w rows print a warning; it is captured and dropped here, and OptionW compares it.
    Parsed got = parse(GetParam().args, options);
    ::testing::internal::GetCapturedStderr();
    const Parsed& want = GetParam().expected;
    // The fields are compared even when ok is false, so an unknown option has to leave the other
    // settings at their defaults.
    EXPECT_EQ(got.ok, want.ok);
    EXPECT_EQ(got.color_file, want.color_file);
    EXPECT_EQ(got.lumo_dir, want.lumo_dir);
    EXPECT_EQ(got.debug_mode, want.debug_mode);
    EXPECT_EQ(got.zet_debug, want.zet_debug);
    EXPECT_EQ(got.skip_setup, want.skip_setup);
    EXPECT_EQ(got.color_mode, want.color_mode);
    EXPECT_EQ(got.window, want.window);
    EXPECT_EQ(got.window2, want.window2);
    EXPECT_EQ(got.font, want.font);
    EXPECT_EQ(got.font2, want.font2);
    EXPECT_EQ(got.divisor, want.divisor);
}

const OptionCase option_cases[] = {
    {"NoArguments", {}, defaults},
    {"ColourFileEndsTheOptions",
     {"pal.kcf", "-d", "-i"},
     with(defaults, [](Parsed& p) { p.color_file = "pal.kcf"; })},
    {"OptionsBeforeTheFile",
     {"-d", "-D", "-i", "my.kcf"},
     with(defaults,
          [](Parsed& p) {
              p.debug_mode = p.zet_debug = p.skip_setup = true;
              p.color_file = "my.kcf";
          })},
    {"BAloneIsModeZeroWithSeven", {"-b"}, with(defaults, [](Parsed& p) { p.color_mode = 0; })},
    {"BHex",
     {"-b0x3"},
     with(defaults,
          [](Parsed& p) {
              p.color_mode = 0;
              p.window = 3;
              // The second index is 15 minus the first: 15 - 3 = 12.
              p.window2 = 12;
          })},
    {"BOctal",
     {"-b010"},
     with(defaults,
          [](Parsed& p) {
              p.color_mode = 0;
              // A leading 0 means octal: 010 is 8, and 15 - 8 = 7.
              p.window = 8;
              p.window2 = 7;
          })},
    {"BUpperHexAndLeadingBlank",
     {"-b 0XA"},
     with(defaults,
          [](Parsed& p) {
              p.color_mode = 0;
              p.window = 10;
              p.window2 = 5;
          })},
    {"BNegativeAndTrailingText",
     {"-b-2xyz"},
     with(defaults,
          [](Parsed& p) {
              p.color_mode = 0;
              // Reading stops at the x, and the complement is not held to 0..15: 15 - (-2) = 17.
              p.window = -2;
              p.window2 = 17;
          })},
    {"BWithoutDigitsReadsZero",
     {"-bq"},
     with(defaults,
          [](Parsed& p) {
              p.color_mode = 0;
              // Text without digits counts as 0, whereas a bare -b gives 7.
              p.window = 0;
              p.window2 = 15;
          })},
    {"NumbersKeepTheirLowSixteenBits",
     {"-f65537", "-F0x18000"},
     with(defaults,
          [](Parsed& p) {
              // 65537 is 0x10001, whose low sixteen bits are 1.
              p.font = 1;
              // The low sixteen bits of 0x18000 are 0x8000, which is -32768 as int16_t.
              p.font2 = -32768;
          })},
    {"CSevenIsModeTwo", {"-b", "-c7"}, with(defaults, [](Parsed& p) { p.color_mode = 2; })},
    {"CAloneIsModeTwo", {"-c1", "-c"}, with(defaults, [](Parsed& p) { p.color_mode = 2; })},
    {"COne", {"-c1"}, with(defaults, [](Parsed& p) { p.color_mode = 1; })},
    {"CZero", {"-c0"}, with(defaults, [](Parsed& p) { p.color_mode = 0; })},
    {"BThenCRecomputes",
     {"-b5", "-c2"},
     with(defaults,
          [](Parsed& p) {
              // -c2 puts the mode back to 2, the default, so the row lists just the indices left
              // by -b5.
              p.window = 5;
              p.window2 = 10;
          })},
    {"CThenBKeepsTheIndices",
     {"-c2", "-b5"},
     with(defaults,
          [](Parsed& p) {
              p.color_mode = 0;
              p.window = 5;
              p.window2 = 10;
          })},
    {"FAloneIsZero", {"-F"}, with(defaults, [](Parsed& p) { p.font2 = 0; })},
    {"FontColour", {"-f3"}, with(defaults, [](Parsed& p) { p.font = 3; })},
    {"WAloneIsEight", {"-w"}, with(defaults, [](Parsed& p) { p.divisor = 8; })},
    {"WZeroKeepsTheDivisor", {"-w4", "-w0"}, with(defaults, [](Parsed& p) { p.divisor = 4; })},
    {"LumoDir", {"-p/games/lumo"}, with(defaults, [](Parsed& p) { p.lumo_dir = "/games/lumo"; })},
    {"LumoDirEmpty", {"-p"}, with(defaults, [](Parsed& p) { p.lumo_dir = ""; })},
    {"UnknownLetter", {"-x"}, with(defaults, [](Parsed& p) { p.ok = false; })},
    {"LetterCaseMatters", {"-I"}, with(defaults, [](Parsed& p) { p.ok = false; })},
    {"LoneMinus", {"-"}, with(defaults, [](Parsed& p) { p.ok = false; })},
};

// GoogleTest builds the test names from these, so they have to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Options, OptionTable, ::testing::ValuesIn(option_cases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(OptionW, WarnsEvenWhenTheValueIsZero) {
    // -w0 leaves the divisor alone, as the table shows, but it still has to print the warning.
    for (const char* arg : {"-w", "-w0", "-w3"}) {
        Options options;
        ::testing::internal::CaptureStderr();
        parse({arg}, options);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), " kolva:-w option will be deleted!\a\n")
            << arg;
    }
}

TEST(OptionM, ReplacesTheProgramDirectory) {
    Options options;
    parse({"-m/opt/kolva"}, options);
    EXPECT_STREQ(options.program_dir.data(), "/opt/kolva");
    EXPECT_FALSE(options.program_dir_too_long);
    // parse put this name in front; -m replaces the directory alone.
    EXPECT_STREQ(options.program_name, "kolva");
}

TEST(OptionM, AValueThatDoesNotFitIsMarkedAndCut) {
    // apply_option takes the option without its minus sign.
    std::string value = "m" + std::string(120, 'd');
    Options options;
    EXPECT_TRUE(apply_option(options, value.c_str()));
    EXPECT_TRUE(options.program_dir_too_long);
    // 79 of the 120 characters remain, and the option still counts as accepted.
    EXPECT_EQ(std::string(options.program_dir.data()).size(), 79u);

    // A later value that fits clears the mark of the earlier one.
    EXPECT_TRUE(apply_option(options, "m/short"));
    EXPECT_FALSE(options.program_dir_too_long);
}

struct SplitCase {
    const char* path;
    const char* directory;
    const char* name;
};

class SplitProgramPath : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitProgramPath, CutsAtTheLastSeparator) {
    Options options;
    // Has to live as long as program_name is read, in case that points into it.
    std::string path = GetParam().path;
    split_program_path(options, path.c_str());
    EXPECT_STREQ(options.program_dir.data(), GetParam().directory);
    EXPECT_STREQ(options.program_name, GetParam().name);
    EXPECT_EQ(path, GetParam().path);  // the argument itself stays intact
}

// Both slashes separate, and the last of either kind counts. A separator at the start gives the
// same empty directory as no separator at all, and one at the end gives an empty name.
INSTANTIATE_TEST_SUITE_P(
    Paths, SplitProgramPath,
    ::testing::Values(SplitCase{"A:\\TOOLS\\KOLVA\\KOLVA.EXE", "A:\\TOOLS\\KOLVA", "KOLVA.EXE"},
                      SplitCase{"/usr/local/bin/kolva", "/usr/local/bin", "kolva"},
                      SplitCase{"bin/sub\\kolva", "bin/sub", "kolva"},
                      SplitCase{"kolva", "", "kolva"}, SplitCase{"\\kolva.exe", "", "kolva.exe"},
                      SplitCase{"dir/", "dir", ""}, SplitCase{"", "", ""}));

TEST(SplitProgramPathLong, KeepsTheNameWhenTheDirectoryDoesNotFit) {
    // The directory is 101 characters long, more than the 79 that the -m test sees kept.
    std::string path = "/" + std::string(100, 'a') + "/kolva";
    Options options;
    split_program_path(options, path.c_str());
    EXPECT_STREQ(options.program_name, "kolva");
    EXPECT_TRUE(options.program_dir_too_long);
}

TEST(Usage, NamesTheProgramAndItsOptions) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(show_usage(), 1);
    std::string text = ::testing::internal::GetCapturedStderr();
    // rfind with position 0 can match at the start alone, so this checks how the text begins.
    EXPECT_EQ(text.rfind("* kolva $Revision: 1.18 $ *\n", 0), 0u);
    EXPECT_NE(text.find("usage : kolva [-i] [-m<path>] [-b[<num>]] [-p<lumodir>] [colorfile]\n"),
              std::string::npos);
}

TEST(SetWindowColors, PairsAnIndexWithItsComplement) {
    pc98::UiColors colors;
    set_window_colors(colors, 4);
    EXPECT_EQ(colors.window_color_index, 4);
    // 15 - 4 = 11.
    EXPECT_EQ(colors.window_color2_index, 11);
    EXPECT_EQ(colors.font_color_index, 0);
    EXPECT_EQ(colors.font_color2_index, 15);
}

}  // namespace
}  // namespace kolva
