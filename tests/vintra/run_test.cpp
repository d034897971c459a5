// The command line: options in order, the rotate count's source, the input file and the
// messages and exit statuses around the conversion.
#include "vintra/run.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "palette_bytes.h"
#include "scratch_dir.h"
#include "vintra/options.h"

namespace {

using namespace vintra_test;
using kcf_test::contents;
using kcf_test::cut;
using kcf_test::File;
using kcf_test::file_with;

// Turns collected stream bytes into a string, so that messages can be compared with literals and
// searched.
std::string text(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

// The pointers lead into the strings of `words` itself, so `words` must outlive the result and
// must not grow or change while it is in use. The closing null follows the C convention for argv
// and is not counted in argc, which callers take from words.size().
std::vector<char*> argv_of(std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    return argv;
}

// One command line without the program name, and what reading it must leave behind. Where `usage`
// is true, only the usage flag, `input` and the start of the message are compared, so such cases
// leave `settings` and `err` empty. An empty `input` stands for no file named.
struct OptionCase {
    std::string name;
    std::vector<std::string> words;
    vintra::Settings settings;
    bool usage;
    std::string input;
    std::string err;
};

// Starts from the default settings, so a case states just the fields its options change and the
// comparison also catches a field changed by mistake.
vintra::Settings with(std::function<void(vintra::Settings&)> change) {
    vintra::Settings s;
    change(s);
    return s;
}

class Options : public testing::TestWithParam<OptionCase> {};

TEST_P(Options, SetTheSettingsInOrder) {
    OptionCase c = GetParam();
    // The program name takes place 0, as in a real argv, and the options start at 1.
    std::vector<std::string> words{"vintra"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    std::vector<char*> argv = argv_of(words);
    vintra::Settings s;
    File err(std::tmpfile());
    vintra::CommandLine line = vintra::read_options(int(words.size()), argv.data(), s, err.get());
    EXPECT_EQ(line.usage, c.usage);
    // A null `input` is mapped to the empty string first, because a std::string must not be built
    // from a null pointer.
    EXPECT_EQ(line.input ? std::string(line.input) : std::string(), c.input);
    std::string messages = text(contents(err.get()));
    if (c.usage) {
        // rfind with position 0 can match at the very start alone, so this asks whether the
        // messages begin with the banner. The remaining usage lines are compared in
        // UsageEndsWithStatusOneBeforeAnythingElse.
        EXPECT_EQ(messages.rfind("* vintra $Revision: 1.6 $ *\n", 0), 0u) << messages;
        return;
    }
    // Compared whole, so a case with an empty `err` also proves that its options print nothing.
    EXPECT_EQ(messages, c.err);
    EXPECT_EQ(s.all_sets, c.settings.all_sets);
    EXPECT_EQ(s.gslevel, c.settings.gslevel);
    EXPECT_EQ(s.use_origin_pixel, c.settings.use_origin_pixel);
    EXPECT_EQ(s.rotate_count, c.settings.rotate_count);
    EXPECT_EQ(s.verbose, c.settings.verbose);
}

// Numbers are read as in C source: 0x1f is 31 and 017 is 15. They are then kept to 16 signed bits:
// 70000 - 65536 = 4464, and 0xffff becomes -1. A bare -p just turns the screen pixel off and
// leaves the count as it was, whether that is the default 7 or one set by an earlier -p.
INSTANTIATE_TEST_SUITE_P(
    Words, Options,
    testing::Values(
        OptionCase{"none", {}, {}, false, "", ""},
        OptionCase{"all_with_trailing_letters",
                   {"-axyz"},
                   with([](auto& s) { s.all_sets = 1; }),
                   false,
                   "",
                   ""},
        OptionCase{"verbose", {"-v1"}, with([](auto& s) { s.verbose = 1; }), false, "", ""},
        OptionCase{"g_alone_is_one",
                   {"-g"},
                   with([](auto& s) { s.gslevel = 1; }),
                   false,
                   "",
                   "gslevel 1\n"},
        OptionCase{"g0", {"-g0"}, with([](auto& s) { s.gslevel = 0; }), false, "", "gslevel 0\n"},
        OptionCase{
            "g_hex", {"-g0x1f"}, with([](auto& s) { s.gslevel = 31; }), false, "", "gslevel 31\n"},
        OptionCase{
            "g_octal", {"-g017"}, with([](auto& s) { s.gslevel = 15; }), false, "", "gslevel 15\n"},
        OptionCase{"g_kept_to_16_bits",
                   {"-g70000"},
                   with([](auto& s) { s.gslevel = 4464; }),
                   false,
                   "",
                   "gslevel 4464\n"},
        OptionCase{"g_wraps_negative",
                   {"-g0xffff"},
                   with([](auto& s) { s.gslevel = -1; }),
                   false,
                   "",
                   "gslevel -1\n"},
        OptionCase{"every_g_reports",
                   {"-g", "-g0"},
                   with([](auto& s) { s.gslevel = 0; }),
                   false,
                   "",
                   "gslevel 1\ngslevel 0\n"},
        OptionCase{"p_alone_keeps_seven",
                   {"-p"},
                   with([](auto& s) { s.use_origin_pixel = 0; }),
                   false,
                   "",
                   ""},
        OptionCase{"p_alone_keeps_an_earlier_count",
                   {"-p4", "-p"},
                   with([](auto& s) {
                       s.use_origin_pixel = 0;
                       s.rotate_count = 4;
                   }),
                   false,
                   "",
                   ""},
        OptionCase{"p0",
                   {"-p0"},
                   with([](auto& s) {
                       // A given count of zero must still turn the pixel off; otherwise -p0 would
                       // be the same as no option.
                       s.use_origin_pixel = 0;
                       s.rotate_count = 0;
                   }),
                   false,
                   "",
                   ""},
        OptionCase{"p_hex_ten",
                   {"-p0x0a"},
                   with([](auto& s) {
                       s.use_origin_pixel = 0;
                       s.rotate_count = 10;
                   }),
                   false,
                   "",
                   ""},
        OptionCase{"p_negative",
                   {"-p-3"},
                   with([](auto& s) {
                       s.use_origin_pixel = 0;
                       // The count is stored as given, not brought into 0 to 15; a rotation by -3
                       // equals one by 13.
                       s.rotate_count = -3;
                   }),
                   false,
                   "",
                   ""},
        OptionCase{"file_ends_the_options",
                   {"-a", "in.kcf", "-x", "-v"},
                   with([](auto& s) { s.all_sets = 1; }),
                   false,
                   "in.kcf",
                   ""},
        OptionCase{"unknown_letter", {"-x"}, {}, true, "", ""},
        OptionCase{"dash_alone", {"-"}, {}, true, "", ""},
        OptionCase{"upper_case_is_unknown", {"-A"}, {}, true, "", ""}),
    [](const auto& test) { return test.param.name; });

// What one whole run leaves: exit status, both output streams and how many times the screen pixel
// was asked for.
struct Outcome {
    int status;
    Bytes out;
    std::string err;
    int pixel_reads;
};

// Runs the whole command on temporary streams. `pixel` is what the screen gives when asked, and
// nullopt stands for a screen that cannot be read.
Outcome run(std::vector<std::string> words, const Bytes& stdin_bytes,
            std::optional<int16_t> pixel = 0) {
    // The name goes in before argv_of takes its pointers, since inserting moves the strings.
    words.insert(words.begin(), "vintra");
    std::vector<char*> argv = argv_of(words);
    File in = file_with(stdin_bytes);
    File out(std::tmpfile());
    File err(std::tmpfile());
    int reads = 0;
    int status =
        vintra::run_vintra(int(words.size()), argv.data(), {in.get(), out.get(), err.get()}, [&] {
            // Counted even when `pixel` is nullopt, so failed attempts to read the screen show up
            // too.
            ++reads;
            return pixel;
        });
    // The streams are read back here while still open, because a tmpfile is deleted once it is
    // closed.
    return Outcome{status, contents(out.get()), text(contents(err.get())), reads};
}

// Ten palettes of sixteen 2-byte entries, 320 bytes with no header.
Bytes old_file() {
    return palettes(10, [](int p) { return numbered12(p); });
}
// The expected output for old_file() rotated by n. With n = 6, entry 6 (green 9, blue 6) becomes
// entry 0, and entry 0 comes to place 10, as (10 + 6) mod 16 = 0.
Bytes old_rotated(int n) {
    return palettes(10, [n](int p) { return rotated(numbered12(p), n, 2); });
}

TEST(Run, TheScreenPixelIsTheDefaultRotateCount) {
    Outcome o = run({}, old_file(), 6);
    EXPECT_EQ(o.status, 0);
    // One read serves all ten palettes.
    EXPECT_EQ(o.pixel_reads, 1);
    EXPECT_EQ(o.out, old_rotated(6));
    EXPECT_EQ(o.err, "");
}

TEST(Run, ARotateOptionLeavesTheScreenUnread) {
    for (const char* option : {"-p", "-p2"}) {
        // The pixel is 6, unlike both expected counts, so using it by mistake would change the
        // output.
        Outcome o = run({option}, old_file(), 6);
        EXPECT_EQ(o.pixel_reads, 0) << option;
        // option[2] is the terminating null for "-p", which selects the default 7, and the digit
        // for "-p2".
        EXPECT_EQ(o.out, old_rotated(option[2] ? 2 : 7)) << option;
    }
}

TEST(Run, AnUnreadableScreenEndsTheRun) {
    Outcome o = run({}, old_file(), std::nullopt);
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(o.out.empty());
}

// The screen is read only where its pixel is wanted, before anything is written; a run that
// does not want it ends alike whether the screen can be read or not.
struct ScreenCase {
    std::string name;
    std::vector<std::string> words;
    Bytes input;
    // The reads expected of both runs, with the screen readable and without.
    int reads;
};

class ScreenReads : public testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenReads, OnlyWhereThePixelIsWanted) {
    const ScreenCase& c = GetParam();
    const Outcome readable = run(c.words, c.input, 6);
    const Outcome unreadable = run(c.words, c.input, std::nullopt);
    EXPECT_EQ(readable.pixel_reads, c.reads);
    EXPECT_EQ(unreadable.pixel_reads, c.reads);
    // A run that asks for no pixel may itself fail, as with a wrong file mark; what counts is that
    // the screen makes no difference to status, output or messages.
    if (c.reads == 0) {
        EXPECT_EQ(unreadable.status, readable.status);
        EXPECT_EQ(unreadable.out, readable.out);
        EXPECT_EQ(unreadable.err, readable.err);
    } else {
        EXPECT_EQ(unreadable.status, 1);
        // Not even a header may be out, so the pixel has to be fetched before the first write.
        EXPECT_TRUE(unreadable.out.empty());
    }
}

// A header with zero palettes has nothing to rotate and needs no pixel, unless -v is given, as the
// listing opens with the rotate count. Headers that are refused or incomplete end the run before
// the screen is asked.
INSTANTIATE_TEST_SUITE_P(
    Runs, ScreenReads,
    testing::Values(
        ScreenCase{"old_layout_records", {}, old_file(), 1},
        ScreenCase{"kissgs_records", {"-a"}, concat({header(0x10, 12, 16, 10), old_file()}), 1},
        ScreenCase{
            "records_cut_short", {}, cut(concat({header(0x10, 12, 16, 10), old_file()}), 40), 1},
        ScreenCase{"header_alone", {"-g"}, header(0x10, 12, 16, 0), 0},
        ScreenCase{"header_alone_listed", {"-v"}, header(0x10, 12, 16, 0), 1},
        ScreenCase{"wrong_file_mark", {}, header(0x20, 12, 16, 10), 0},
        ScreenCase{"header_cut_short", {}, Bytes{'K', 'i', 'S', 'S', 0x10}, 0},
        ScreenCase{"too_many_colours", {}, header(0x10, 24, 300, 1), 0},
        ScreenCase{"empty_input", {}, Bytes{}, 0},
        ScreenCase{"rotate_count_given", {"-p3"}, old_file(), 0}),
    [](const auto& test) { return test.param.name; });

TEST(Run, VerboseStartsWithTheRotateCount) {
    Outcome o = run({"-v", "-p3"}, old_file());
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err.rfind("color0 = 3.\npal 0:", 0), 0u) << o.err;
    // Palettes are numbered from 0, so "pal 9" is the last of the ten.
    EXPECT_NE(o.err.find("\npal 9:"), std::string::npos);
}

TEST(Run, UsageEndsWithStatusOneBeforeAnythingElse) {
    // The unknown -q comes first and a valid -p1 follows, with good input waiting, yet nothing is
    // converted.
    Outcome o = run({"-q", "-p1"}, old_file(), 6);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.pixel_reads, 0);
    EXPECT_TRUE(o.out.empty());
    const char* lines[] = {"* vintra $Revision: 1.6 $ *\n",
                           "usage : vintra [options] kolvatemp.kcf >kiss.kcf\n",
                           "option :\n",
                           "  -a  : all set convert\n",
                           "  -g  : output new format (with KISS/GS header)\n",
                           "  -g0 : output old format (without KISS/GS header)\n",
                           "  -pn : rotate count (default n = pixel(0,0))\n",
                           "  -v  : verbose\n"};
    std::size_t at = 0;
    for (const char* line : lines) {
        std::size_t found = o.err.find(line, at);
        // Has to be an ASSERT: going on from npos would wrap `at` round to a small offset and make
        // the later searches meaningless.
        ASSERT_NE(found, std::string::npos) << line;
        at = found + std::strlen(line);
    }
    // The last usage line must also be the end of the messages.
    EXPECT_EQ(at, o.err.size());
}

TEST(Run, NamedInputIsReadInsteadOfTheStandardInput) {
    test_support::ScratchDir scratch{"vintra_test"};
    std::string path = scratch.path("named_input.kcf");
    File f(std::fopen(path.c_str(), "wb"));
    Bytes gs = concat({header(0x10, 12, 16, 10), old_file()});
    std::fwrite(gs.data(), 1, gs.size(), f.get());
    // Closing flushes the buffered bytes to disk before the run opens the file by its name.
    f.reset();
    // The three bytes on standard input are no palettes, so output matching the named file shows
    // which one was read. The word after the file name has no effect.
    Outcome o = run({"-p1", path, "ignored"}, Bytes{1, 2, 3});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, concat({header(0x10, 12, 16, 10), old_rotated(1)}));
}

TEST(Run, MissingInputIsAnOpenError) {
    test_support::ScratchDir scratch{"vintra_test"};
    std::string path = scratch.path("no_such_file.kcf");
    // Standard input holds good palettes, so the empty output shows that the run does not fall
    // back to it. Giving -p1 keeps the screen out of the result.
    Outcome o = run({"-p1", path}, old_file());
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(o.out.empty());
    EXPECT_EQ(o.err, "``" + path + "'' open error!\a\n");
}

// A folder opens as a stream on the host but not on DOS: it is an input that cannot be opened,
// with the message, not a header that silently fails to read.
TEST(Run, FolderIsAnOpenError) {
    test_support::ScratchDir scratch{"vintra_test"};
    // Without a name, path() gives the scratch folder itself.
    std::string path = scratch.path();
    Outcome o = run({"-p1", path}, old_file());
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(o.out.empty());
    EXPECT_EQ(o.err, "``" + path + "'' open error!\a\n");
}

}  // namespace
