/*
 * Feeds configuration text to the parser and checks the resulting lists of palette files, cels and
 * sets, along with the warnings and errors and the line numbers they name. read() wraps the parser
 * for nearly all tests and always passes the same file name, so messages can be compared whole.
 * The tables separate two outcomes: a damaged line that costs a warning while the rest is read,
 * and damage that refuses the whole file. The last tests cover the cap on warnings, the file names
 * a doll may use, and a file that cannot be opened.
 */
#include "kiss/config.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

namespace {

struct Read {
    bool ok = false;
    kiss::Config config;
    std::string error;
};

// The size is passed along with the bytes, so a NUL inside the text reaches the parser instead of
// ending it. The text is often a temporary that is gone before the caller looks at the result, so
// the configuration must not point into it.
Read read(const std::string& text) {
    Read r;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    r.ok = kiss::parse_config({bytes, text.size()}, "doll.cnf", r.config, r.error);
    return r;
}

using Positions = std::vector<std::optional<kiss::Position>>;

TEST(KissConfig, ReadsEveryKindOfLine) {
    const Read r = read(
        "; two objects, two cels, two sets\r\n"
        "(8,4)\r\n"
        "%pal.kcf\r\n"
        "%Other.KCF\r\n"
        "[3\r\n"
        "=512K\r\n"
        ";@EventHandler\r\n"
        ";@ press(#1) ;@ unmap(\"bar.cel\")\r\n"
        "#1 bar.cel :0       ; only in set 0\r\n"
        "#0.12 box.cel *1 : 1 2 12 ;%t128\r\n"
        "#2\tshoe.cel\t*0\r\n"
        "$0 1,1 2,1\r\n"
        "$1 4,1 * -3 , -2\r\n");
    ASSERT_TRUE(r.ok) << r.error;
    const kiss::Config& c = r.config;
    EXPECT_TRUE(c.has_playfield);
    EXPECT_EQ(c.width, 8);
    EXPECT_EQ(c.height, 4);
    EXPECT_EQ(c.palette_files,
              (std::vector<kiss::PaletteFileLine>{{3, "pal.kcf"}, {4, "Other.KCF"}}));
    EXPECT_EQ(c.border, 3);
    ASSERT_EQ(c.cels.size(), 3u);
    EXPECT_EQ(c.cels[0].line, 9);
    EXPECT_EQ(c.cels[0].object, 1);
    EXPECT_EQ(c.cels[0].file, "bar.cel");
    EXPECT_EQ(c.cels[0].palette_file, 0);
    // Bit n stands for set n: `:0' gives 0b1, and `: 1 2 12' sets bits 1 and 2 and drops the 12.
    EXPECT_EQ(c.cels[0].sets, 0b1);
    EXPECT_EQ(c.cels[1].object, 0);
    EXPECT_EQ(c.cels[1].fix, 12);
    EXPECT_EQ(c.cels[1].palette_file, 1);
    EXPECT_EQ(c.cels[1].sets, 0b110) << "12 names no set a doll can have";
    EXPECT_EQ(c.cels[2].file, "shoe.cel");
    EXPECT_EQ(c.cels[2].sets, 0x3ff) << "no list: every set";
    ASSERT_EQ(c.sets.size(), 2u);
    EXPECT_EQ(c.sets[0].line, 12);
    EXPECT_EQ(c.sets[0].palette, 0);
    EXPECT_EQ(c.sets[0].positions, (Positions{kiss::Position{1, 1}, kiss::Position{2, 1}}));
    EXPECT_EQ(c.sets[1].palette, 1);
    // Spaces around the comma are allowed, so `-3 , -2' is one position. The `*' keeps its place
    // as an empty entry.
    EXPECT_EQ(c.sets[1].positions,
              (Positions{kiss::Position{4, 1}, std::nullopt, kiss::Position{-3, -2}}));
    // The memory line, the ;@ lines and the set number 12 must all pass without a warning.
    EXPECT_TRUE(c.warnings.kept().empty());
}

TEST(KissConfig, DefaultsWithoutPlayfieldOrBorder) {
    const Read r = read("#0 a.cel\n$0 0,0\n");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_FALSE(r.config.has_playfield);
    EXPECT_EQ(r.config.width, 448);
    EXPECT_EQ(r.config.height, 320);
    EXPECT_EQ(r.config.border, 0);
}

// Every line end of the systems the dolls come from, and the end-of-file mark after which
// nothing counts, not even NUL bytes.
TEST(KissConfig, LineEndsAndEndOfFileMark) {
    for (const std::string end : {"\r\n", "\n", "\r"}) {
        // A CR LF pair must count as one line end: playfield on 1, cel on 2, the empty line on 3,
        // set on 4. The s suffix keeps the NUL in the text after the mark; a NUL before the mark
        // would refuse the file.
        const Read r =
            read("(4,4)" + end + "#0 a.cel" + end + end + "$0 1,2" + end + "\x1a" + "#1 b.cel\0"s);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.config.cels.size(), 1u);
        EXPECT_EQ(r.config.cels[0].line, 2);
        ASSERT_EQ(r.config.sets.size(), 1u);
        EXPECT_EQ(r.config.sets[0].line, 4) << "an empty line still counts";
        EXPECT_EQ(r.config.width, 4);
    }
}

TEST(KissConfig, SetLinesGoOnOverLinesOfPositions) {
    const Read r = read(
        "#0 a.cel\n"
        "$2 1,1\n"
        "  2,2\n"
        "\t* 3,3\n"
        "4,4\n"
        "-5,5\n"
        "* 6,6\n"
        "a line of its own kind is ignored and does not end the set\n"
        " 7,7\n"
        "; a comment ends it\n"
        " 8,8\n"
        "$3\n"
        " 9,9\n");
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.config.sets.size(), 2u);
    // The number after $ is the palette, not the set: `$2' comes first, so it is set 0 with
    // palette 2.
    EXPECT_EQ(r.config.sets[0].palette, 2);
    // The index in this list is the object number. Each `*' must hold a slot, or every later
    // object would take its neighbour's position: here 3,3 belongs to object 3 because object 2 is
    // empty.
    EXPECT_EQ(r.config.sets[0].positions,
              (Positions{kiss::Position{1, 1}, kiss::Position{2, 2}, std::nullopt,
                         kiss::Position{3, 3}, kiss::Position{4, 4}, kiss::Position{-5, 5},
                         std::nullopt, kiss::Position{6, 6}, kiss::Position{7, 7}}));
    // A set line with no positions of its own can still be continued.
    EXPECT_EQ(r.config.sets[1].positions, (Positions{kiss::Position{9, 9}}));
}

TEST(KissConfig, LinesThatAreNoKindOfTheirOwn) {
    // The leading blank keeps `#1' from being a cel line, and with no set open yet it is not read
    // as positions either. Bytes above 0x7f in comments must neither stop the parser nor spoil the
    // cel before them.
    const Read r = read(
        " #1 indented.cel\n"
        "#0 a.cel ; \x82\xa0\x82\xa2 a comment in Shift-JIS \xff\n"
        "; \x93\xfa\x96\x7b\n"
        "$0 0,0\n");
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.config.cels.size(), 1u);
    EXPECT_EQ(r.config.cels[0].file, "a.cel");
}

// Readings of real dolls, as viewers read them: a fix written as a dot alone is fix 0, a border
// colour above 15 is one of the 256-colour screen.
TEST(KissConfig, AsViewersReadRealDolls) {
    // The dot may be followed by a tab or a space; both give fix 0 and leave the file name whole.
    const Read r = read(
        "[200\n"
        "#59.\tNAMIDA2.CEL\n"
        "#5. a.cel :1\n"
        "#6.3 b.cel\n"
        "$0 0,0\n");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.config.warnings.kept().empty());
    EXPECT_EQ(r.config.border, 200);
    ASSERT_EQ(r.config.cels.size(), 3u);
    EXPECT_EQ(r.config.cels[0].object, 59);
    EXPECT_EQ(r.config.cels[0].fix, 0);
    EXPECT_EQ(r.config.cels[0].file, "NAMIDA2.CEL");
    EXPECT_EQ(r.config.cels[1].object, 5);
    EXPECT_EQ(r.config.cels[1].fix, 0);
    EXPECT_EQ(r.config.cels[1].file, "a.cel");
    EXPECT_EQ(r.config.cels[1].sets, 0b10);
    EXPECT_EQ(r.config.cels[2].fix, 3);
}

TEST(KissConfig, AtMostTenSets) {
    std::string text = "#0 a.cel\n";
    for (int i = 0; i < 11; ++i) text += "$" + std::to_string(i) + " 0,0\n";
    const Read r = read(text + " 1,1\n");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.config.sets.size(), 10u);
    EXPECT_EQ(r.config.sets[9].positions.size(), 1u);
    ASSERT_EQ(r.config.warnings.kept().size(), 1u);
    EXPECT_EQ(r.config.warnings.kept()[0],
              "`doll.cnf' line 12: a doll has at most 10 sets; this one is left out");
}

struct WarnCase {
    const char* name;
    std::string text;
    std::string warning;
};

class KissConfigWarns : public testing::TestWithParam<WarnCase> {};

TEST_P(KissConfigWarns, AndReadsTheRest) {
    const Read r = read(GetParam().text + "\n#9 z.cel\n$0 0,0\n");
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.config.warnings.kept().size(), 1u);
    EXPECT_EQ(r.config.warnings.kept()[0], GetParam().warning);
    // The last cel is checked, not the count, because some cases keep their own cel, such as the
    // one whose palette file number falls back to 0.
    EXPECT_EQ(r.config.cels.back().file, "z.cel");
}

// A bad object number, file name or fix costs the whole cel line, while a bad palette file number,
// border or playfield size falls back to a default. The playfield falls back as a pair: (0,400)
// gives 448 x 320, not 448 x 400. Text that is no number and a number above 32767 have separate
// messages.
INSTANTIATE_TEST_SUITE_P(
    Cases, KissConfigWarns,
    testing::Values(
        WarnCase{"long_line", "; " + std::string(300, 'x'),
                 "`doll.cnf' line 1: the line is longer than 255 characters; it is read whole"},
        WarnCase{"bad_playfield", "(640 400)",
                 "`doll.cnf' line 1: the playfield size is not (width,height); 448 x 320 is used"},
        WarnCase{"empty_playfield", "(0,400)",
                 "`doll.cnf' line 1: the playfield size is not (width,height); 448 x 320 is used"},
        WarnCase{"bad_border", "[256",
                 "`doll.cnf' line 1: the border colour is not a colour number 0 to 255; 0 is used"},
        WarnCase{"cel_without_object", "#a.cel",
                 "`doll.cnf' line 1: a cel line without an object number is left out"},
        WarnCase{"cel_without_file", "#3 ; nothing",
                 "`doll.cnf' line 1: a cel line without a file name is left out"},
        WarnCase{"bad_fix", "#3.x a.cel",
                 "`doll.cnf' line 1: a cel line with a bad fix value is left out"},
        WarnCase{"bad_palette_file", "#3 a.cel *x",
                 "`doll.cnf' line 1: the palette file number after `*' is not a number; 0 is "
                 "used"},
        WarnCase{"palette_file_out_of_range", "#3 a.cel *99999",
                 "`doll.cnf' line 1: the palette file number after `*' is out of range; 0 is "
                 "used"},
        WarnCase{"object_out_of_range", "#99999 a.cel",
                 "`doll.cnf' line 1: a cel line whose object number is out of range (at most "
                 "32767) is left out"},
        WarnCase{"fix_out_of_range", "#1.99999 a.cel",
                 "`doll.cnf' line 1: a cel line whose fix value is out of range (at most "
                 "32767) is left out"},
        WarnCase{"playfield_out_of_range", "(99999,400)",
                 "`doll.cnf' line 1: the playfield size is out of range (at most 32767); 448 x "
                 "320 is used"}),
    [](const auto& test_case) { return test_case.param.name; });

struct RefuseCase {
    const char* name;
    std::string text;
    std::string error;
};

class KissConfigRefuses : public testing::TestWithParam<RefuseCase> {};

TEST_P(KissConfigRefuses, WithTheFileAndLine) {
    const Read r = read(GetParam().text);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KissConfigRefuses,
    testing::Values(RefuseCase{"nul_byte", "#0 a.cel\n$0 0,0\0\n"s,
                               "`doll.cnf' holds NUL bytes: it is no configuration file"},
                    RefuseCase{"no_cel_line", "(8,8)\n%a.kcf\n$0 0,0\n",
                               "`doll.cnf' has no cel line (#): it is no doll"},
                    RefuseCase{"empty", "", "`doll.cnf' has no cel line (#): it is no doll"},
                    RefuseCase{"palette_not_a_number", "#0 a.cel\n$x 0,0\n",
                               "`doll.cnf' line 2: the set's palette number is not a number"},
                    RefuseCase{"palette_with_tail", "#0 a.cel\n$0x 0,0\n",
                               "`doll.cnf' line 2: the set's palette number is not a number"},
                    RefuseCase{"position_without_y", "#0 a.cel\n$0 1,\n",
                               "`doll.cnf' line 2: a position of set 0 is not x,y or *: `1,'"},
                    RefuseCase{"position_with_tail", "#0 a.cel\n$0 1,2x\n",
                               "`doll.cnf' line 2: a position of set 0 is not x,y or *: `1,2x'"},
                    RefuseCase{"position_without_comma", "#0 a.cel\n$0 0,0 1;2\n",
                               "`doll.cnf' line 2: a position of set 0 is not x,y or *: `1'"},
                    RefuseCase{"palette_out_of_range", "#0 a.cel\n$99999999 0,0\n",
                               "`doll.cnf' line 2: the set's palette number is out of range (at "
                               "most 32767)"},
                    RefuseCase{"position_far_off", "#0 a.cel\n$0 99999,0\n",
                               "`doll.cnf' line 2: a position of set 0 is out of range (at most "
                               "+-32767): `99999,0'"},
                    RefuseCase{"position_far_up", "#0 a.cel\n$0 0,-99999\n",
                               "`doll.cnf' line 2: a position of set 0 is out of range (at most "
                               "+-32767): `0,-99999'"},
                    RefuseCase{"continued_line", "#0 a.cel\n$0 0,0\n$1 0,0\n  1,1 b\n",
                               "`doll.cnf' line 4: a position of set 1 is not x,y or *: `b'"}),
    [](const auto& test_case) { return test_case.param.name; });

TEST(KissConfig, KeepsTheFirstTwentyWarningsAndCountsTheRest) {
    std::string text;
    for (int i = 0; i < 25; ++i) text += "#x bad.cel\n";
    const Read r = read(text + "#0 a.cel\n$0 0,0\n");
    ASSERT_TRUE(r.ok) << r.error;
    const std::vector<std::string> lines = r.config.warnings.lines();
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[19], "`doll.cnf' line 20: a cel line without an object number is left out");
    EXPECT_EQ(lines[20], "5 more warnings");
}

TEST(KissConfig, DollFileNames) {
    // At most one dot is allowed, and it may come first or be absent.
    for (const char* name : {"body.cel", "HAT.CEL", "a_b~c-d&e^f!g.kcf", "noext", ".cel"})
        EXPECT_TRUE(kiss::is_doll_file_name(name)) << name;
    // With `.', `..' and slashes refused, a name from a configuration cannot lead to another
    // directory. A second dot, a blank, a backslash and a byte outside ASCII are refused as well.
    for (const char* name : {"", ".", "..", "../up.cel", "dir/a.cel", "/etc/passwd", "a.b.c",
                             "a b.cel", "a\\b.cel", "caf\xe9.cel"})
        EXPECT_FALSE(kiss::is_doll_file_name(name)) << name;
}

TEST(KissConfig, FileErrorsNameThePath) {
    kiss::Config config;
    std::string error;
    EXPECT_FALSE(kiss::read_config_file("/nonexistent/doll.cnf", config, error));
    // The message carries the path itself, whereas read_cel_file() gives only the reason and
    // leaves the naming to its caller.
    EXPECT_EQ(error, "`/nonexistent/doll.cnf' cannot be opened: No such file or directory");
}

}  // namespace
