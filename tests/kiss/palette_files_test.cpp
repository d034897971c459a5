// The screen a set of a doll goes to, and its palette files sharing the 256-colour screen's
// palette: every pixel and every hardware entry as worked out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kiss/compose.h"
#include "kiss/palette_layout.h"
#include "tests/kiss/compose_fixture.h"

namespace {

using namespace compose_test;
using machine::PaletteEntry256;
using machine::ScreenMode;
using Places = std::vector<kiss::PalettePlace>;

// An 8-bit cel of the pixels given row by row.
kiss::Cel eight_bit(int width, std::vector<uint8_t> pixels) {
    kiss::Cel c;
    c.bits = 8;
    c.width = width;
    c.height = int(pixels.size()) / width;
    // Taken before the pixels are moved away on the next line; there has to be at least one pixel,
    // since the largest of none cannot be read.
    c.highest = *std::max_element(pixels.begin(), pixels.end());
    c.pixels = std::move(pixels);
    return c;
}

// The rows of the picture's top-left corner, as hardware entries.
std::vector<std::vector<int>> corner(const machine::Picture& picture, int width, int height) {
    // The braces still mean a number of empty rows: a size does not turn into a vector<int> by
    // itself, so it is not taken as a first element.
    std::vector<std::vector<int>> rows{std::size_t(height)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) rows[std::size_t(y)].push_back(picture.at(x, y));
    return rows;
}

kiss::PaletteFile levels_not_4bit() {
    // 0x80 is no multiple of 17, so no entry of this palette can be shown exactly in 4 bits a
    // level.
    return palette_file(16, 1, [](int, int i) { return PaletteEntry256{0x80, 0, uint8_t(i)}; });
}

struct ScreenCase {
    const char* name;
    std::string text;
    kiss::Choice choice;
    ScreenMode screen;
};

class KissScreenOfASet : public testing::TestWithParam<ScreenCase> {};

// The 16-colour screen is right only when the set's cels use palette file 0 alone, go no higher
// than colour 15, and find 4-bit levels in the first 16 entries of the palette this set takes.
// Otherwise the 256-colour screen is needed. Some cases break one of these conditions, others
// change something that must not matter, such as a palette file no cel uses.
TEST_P(KissScreenOfASet, SixteenColoursOnlyWhenTheyShowItExactly) {
    const Cels cels{{"a4.cel", cel({"12"})},
                    {"a8.cel",
                     [] {
                         // Eight bits deep but no higher than colour 15: the colours used decide,
                         // not the depth of the cel.
                         kiss::Cel c = cel({"f1"});
                         c.bits = 8;
                         return c;
                     }()},
                    {"high.cel", cel({"g1"})}};
    const PaletteFiles files{
        {"odd.kcf", levels_not_4bit()},
        // Palette 1 alone holds a level of 8 bits.
        {"odd1.kcf", palette_file(16, 2,
                                  [](int p, int) {
                                      // 0x88 is 17 * 8 and 0x81 is not a multiple of 17, so the
                                      // same file needs the 256-colour screen for a set of palette
                                      // 1 and not for one of palette 0.
                                      return PaletteEntry256{uint8_t(p ? 0x81 : 0x88), 0, 0};
                                  })},
        // 256 colours whose first 16 have 4-bit levels.
        {"big.kcf", palette_file(256)}};
    const Composed r = compose(GetParam().text, cels, GetParam().choice, files);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.set.picture.screen, GetParam().screen);
}

// The names go into the test names, so gtest wants them unique and made of letters, digits and
// underscores. In the configurations the number after $ is the palette of a set, and the sets
// count from 0 in the order of their $ lines: choice {1, 0} shows the second one.
INSTANTIATE_TEST_SUITE_P(
    Cases, KissScreenOfASet,
    testing::Values(
        ScreenCase{"four_bit_cels", "%p.kcf\n#0 a4.cel\n$0 0,0\n", {}, ScreenMode::colours16},
        ScreenCase{
            "eight_bit_cels_up_to_15", "%p.kcf\n#0 a8.cel\n$0 0,0\n", {}, ScreenMode::colours16},
        ScreenCase{
            "eight_bit_cel_above_15", "%p.kcf\n#0 high.cel\n$0 0,0\n", {}, ScreenMode::colours256},
        ScreenCase{"cel_of_palette_file_1",
                   "%p.kcf\n%q.kcf\n#0 a4.cel *1\n$0 0,0\n",
                   {},
                   ScreenMode::colours256},
        ScreenCase{"palette_file_1_unused",
                   "%p.kcf\n%q.kcf\n#0 a4.cel\n$0 0,0\n",
                   {},
                   ScreenMode::colours16},
        // -k chooses the editor's file and nothing of the drawing.
        ScreenCase{"palette_file_1_for_the_editor",
                   "%p.kcf\n%q.kcf\n#0 a4.cel\n$0 0,0\n",
                   {0, 1},
                   ScreenMode::colours16},
        ScreenCase{"levels_of_8_bits", "%odd.kcf\n#0 a4.cel\n$0 0,0\n", {}, ScreenMode::colours256},
        ScreenCase{"levels_of_8_bits_in_another_palette",
                   "%odd1.kcf\n#0 a4.cel\n$0 0,0\n$1\n",
                   {},
                   ScreenMode::colours16},
        ScreenCase{"levels_of_8_bits_in_the_palette_of_the_set",
                   "%odd1.kcf\n#0 a4.cel\n$0\n$1 0,0\n",
                   {1, 0},
                   ScreenMode::colours256},
        ScreenCase{"four_bit_cels_of_a_256_colour_file",
                   "%big.kcf\n#0 a4.cel\n$0 0,0\n",
                   {},
                   ScreenMode::colours16}),
    [](const auto& test_case) { return test_case.param.name; });

// 8-bit cels of a 256-colour palette file of two palettes, in both sets: each pixel is its
// colour number, and the hardware palette is the set's palette whole.
TEST(KissPaletteFiles, EightBitCelsWith256ColoursInTwoSets) {
    // The first and last components tell the entries apart and 100 * p the palettes. Entry 3 of
    // palette 1 is {3, 100, 252}, and its high nibbles give the {0, 6, 15} expected at the end of
    // the loop.
    const auto level = [](int p, int i) {
        return PaletteEntry256{uint8_t(i), uint8_t(100 * p), uint8_t(255 - i)};
    };
    const Cels cels{{"a.cel", eight_bit(3, {0, 17, 200, 255, 1, 40})}};
    const PaletteFiles files{{"big.kcf", palette_file(256, 2, level)}};
    const std::string text = "(4,3)\n%big.kcf\n[150\n#0 a.cel\n$0 1,1\n$1 0,0\n";
    const std::vector<std::vector<std::vector<int>>> want{
        {{0, 0, 0, 0}, {0, 0, 17, 200}, {0, 255, 1, 40}},
        {{0, 17, 200, 0}, {255, 1, 40, 0}, {0, 0, 0, 0}}};
    for (int set = 0; set < 2; ++set) {
        const Composed r = compose(text, cels, {set, 0}, files);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.notes, std::vector<std::string>{});
        const machine::Picture& picture = r.set.picture;
        EXPECT_EQ(picture.screen, ScreenMode::colours256);
        EXPECT_EQ(corner(picture, 4, 3), want[std::size_t(set)]) << "set " << set;
        EXPECT_EQ(r.border, 150) << "a border colour above 15 as it is";
        EXPECT_EQ(r.set.places, (Places{{0, 256}}));
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(picture.palette256[std::size_t(i)], level(set, i))
                << "set " << set << " entry " << i;
        // The driver's 16-colour palette: the first entries as near as 4 bits come.
        EXPECT_EQ(picture.palette[3], (machine::PaletteEntry{0, uint8_t(set ? 6 : 0), 15}));
    }
}

// Three 16-colour palette files in one set: entries 0-15, 16-30 and 31-45, each later file's
// colour 0 left out; each cel coloured from its own file.
TEST(KissPaletteFiles, ThreeSixteenColourFiles) {
    // Green counts through all three files, from 0 to 47, and red names the file, so an entry
    // copied from a wrong file or shifted by one is noticed.
    const auto level = [](int file) {
        return [file](int, int i) {
            return PaletteEntry256{uint8_t(16 * file + i), uint8_t(10 + file), uint8_t(i)};
        };
    };
    const PaletteFiles files{{"f0.kcf", palette_file(16, 1, level(0))},
                             {"f1.kcf", palette_file(16, 1, level(1))},
                             {"f2.kcf", palette_file(16, 1, level(2))}};
    const Cels cels{{"a.cel", cel({".123456789abcdef"})}};
    const Composed r = compose(
        "(16,3)\n%f0.kcf\n%f1.kcf\n%f2.kcf\n#0 a.cel\n#1 a.cel *1\n#2 a.cel *2\n"
        "$0 0,0 0,1 0,2\n",
        cels, {}, files);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.notes, std::vector<std::string>{});
    // Column 0 is the cel's '.' pixel and stays 0. Colour c of file 1 lies at 15 + c and of file 2
    // at 30 + c: without their colour 0, colour 1 takes the first entry of each, 16 and 31.
    std::vector<std::vector<int>> want(3, std::vector<int>{0});
    for (int c = 1; c < 16; ++c) {
        want[0].push_back(c);
        want[1].push_back(15 + c);
        want[2].push_back(30 + c);
    }
    EXPECT_EQ(corner(r.set.picture, 16, 3), want);
    // Pairs of first entry and number of entries: 16 + 15 + 15 use 46, and the rest has to stay as
    // a default entry.
    EXPECT_EQ(r.set.places, (Places{{0, 16}, {16, 15}, {31, 15}}));
    const machine::Palette256& entries = r.set.picture.palette256;
    for (int c = 0; c < 16; ++c) EXPECT_EQ(entries[std::size_t(c)], level(0)(0, c)) << c;
    for (int c = 1; c < 16; ++c) {
        EXPECT_EQ(entries[std::size_t(15 + c)], level(1)(0, c)) << c;
        EXPECT_EQ(entries[std::size_t(30 + c)], level(2)(0, c)) << c;
    }
    for (int i = 46; i < 256; ++i) EXPECT_EQ(entries[std::size_t(i)], PaletteEntry256{}) << i;
}

// Each file is filled out with its own first palette: set palette 2 takes palette 0 of a file
// of two palettes and palette 2 of a file of three.
TEST(KissPaletteFiles, EachShortFileTakesItsFirstPalette) {
    const auto level = [](int p, int i) { return PaletteEntry256{uint8_t(i), uint8_t(p), 7}; };
    const PaletteFiles files{{"two.kcf", palette_file(16, 2, level)},
                             {"three.kcf", palette_file(16, 3, level)}};
    // $2 asks for palette 2: two.kcf has only 0 and 1, so it gives its first, while three.kcf
    // gives its own palette 2. The choice is made file by file; a fallback for the whole set would
    // lose the latter.
    const Composed r = compose("(2,1)\n%two.kcf\n%three.kcf\n#0 a.cel\n#1 a.cel *1\n$2 0,0 1,0\n",
                               {{"a.cel", cel({"1"})}}, {}, files);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(corner(r.set.picture, 2, 1), (std::vector<std::vector<int>>{{1, 16}}));
    EXPECT_EQ(r.set.picture.palette256[1], level(0, 1));
    EXPECT_EQ(r.set.picture.palette256[16], level(2, 1));
}

// 17 files of 16 colours fill the 256 entries; the 18th does not fit, and its cel is left out
// with a note that names the file and the cel.
TEST(KissPaletteFiles, AFileThatDoesNotFit) {
    std::string text = "(18,1)\n";
    for (int k = 0; k < 18; ++k) text += "%f" + std::to_string(k) + ".kcf\n";
    for (int k = 0; k < 18; ++k)
        text += "#" + std::to_string(k) + " a.cel *" + std::to_string(k) + "\n";
    text += "$0";
    for (int k = 0; k < 18; ++k) text += " " + std::to_string(k) + ",0";
    const Composed r = compose(text + "\n", {{"a.cel", cel({"1"})}});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.notes, (std::vector<std::string>{
                           "`d/doll.cnf': set 0: the palette file `d/f17.kcf' (line 19) does not "
                           "fit into the screen's 256 colours beside the palette files before "
                           "it; the cel left out: `d/a.cel' (line 37)"}));
    // Colour 1 of file k lies at 16 + 15 * (k - 1): 16 for file 1 and 241 for file 16, whose 15
    // entries end at 255. Nothing is left for file 17, so its pixel stays 0.
    std::vector<int> row{1};
    for (int k = 1; k < 17; ++k) row.push_back(16 + 15 * (k - 1));
    row.push_back(0);
    EXPECT_EQ(corner(r.set.picture, 18, 1), std::vector<std::vector<int>>{row});
    EXPECT_EQ(r.set.places[16], (kiss::PalettePlace{241, 15}));
    EXPECT_EQ(r.set.places[17], (kiss::PalettePlace{}));
}

// Of a set that leaves out the cels of files that do not fit, what is left is cels of file 0,
// which the 16-colour screen shows exactly.
TEST(KissPaletteFiles, FilesOf256ColoursAfterTheFirst) {
    // File 0 holds 16 entries, and neither file of 256 fits after it. Their two cels go, in one
    // note for both files, and the screen has to be chosen from what remains; judged with those
    // cels still in, it would be the 256-colour one.
    const Composed r = compose(
        "(3,1)\n%p.kcf\n%big.kcf\n%big2.kcf\n#0 a.cel *1\n#1 a.cel *2\n#2 a.cel\n"
        "$0 0,0 1,0 2,0\n",
        {{"a.cel", cel({"1"})}}, {},
        {{"big.kcf", palette_file(256)}, {"big2.kcf", palette_file(256)}});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.notes,
              (std::vector<std::string>{
                  "`d/doll.cnf': set 0: the palette files `d/big.kcf' (line 3) and "
                  "`d/big2.kcf' (line 4) do not fit into the screen's 256 colours beside the "
                  "palette files before them; the 2 cels left out: `d/a.cel' (line 5), "
                  "`d/a.cel' (line 6)"}));
    EXPECT_EQ(r.playfield, (std::vector<std::string>{"..1"}));
    EXPECT_EQ(r.set.picture.screen, ScreenMode::colours16);
    EXPECT_EQ(r.set.places, (Places{{0, 16}, {}, {}}));
}

TEST(KissPaletteFiles, CelsOfAnUnreadableFile) {
    // nullopt makes gone.kcf unreadable. The two cels that need it are gathered in one note with
    // the reason, the set is still composed, and as the cel left uses file 0 the 16-colour screen
    // is chosen.
    const Composed r =
        compose("(3,1)\n%p.kcf\n%gone.kcf\n#0 a.cel\n#1 a.cel *1\n#2 b.cel *1\n$0 0,0 1,0 2,0\n",
                {{"a.cel", cel({"1"})}, {"b.cel", cel({"2"})}}, {}, {{"gone.kcf", std::nullopt}});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.notes, (std::vector<std::string>{
                           "`d/doll.cnf' line 3: palette file `d/gone.kcf' cannot be opened: No "
                           "such file or directory; the 2 cels left out: `d/a.cel' (line 5), "
                           "`d/b.cel' (line 6)"}));
    EXPECT_EQ(r.playfield, (std::vector<std::string>{"1.."}));
    EXPECT_EQ(r.set.picture.screen, ScreenMode::colours16);
}

TEST(KissPaletteFiles, BorderAbove15OnThe16ColourScreen) {
    // The 256-colour screen keeps a border such as 150; here only 0 to 15 exist, so the set is
    // shown with border 0 and a note instead of failing.
    const Composed r = compose("(2,1)\n%p.kcf\n[20\n#0 a.cel\n$0 0,0\n", {{"a.cel", cel({"1"})}});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.notes, (std::vector<std::string>{
                           "`d/doll.cnf': the border colour 20 is past the 16 colours of the "
                           "screen this set is shown on; 0 is used"}));
    EXPECT_EQ(r.border, 0);
}

// The levels of a set on the 256-colour screen are the file's 8 bits; on the 16-colour screen
// its 4-bit levels.
TEST(KissPaletteFiles, LevelsOfEachScreen) {
    const Composed wide = compose("(1,1)\n%odd.kcf\n#0 a.cel\n$0 0,0\n", {{"a.cel", cel({"3"})}},
                                  {}, {{"odd.kcf", levels_not_4bit()}});
    ASSERT_TRUE(wide.ok) << wide.error;
    EXPECT_EQ(wide.set.picture.screen, ScreenMode::colours256);
    EXPECT_EQ(wide.set.picture.palette256[3], (PaletteEntry256{0x80, 0, 3}));
    const Composed narrow = compose("(1,1)\n%p.kcf\n#0 a.cel\n$0 0,0\n", {{"a.cel", cel({"3"})}});
    ASSERT_TRUE(narrow.ok) << narrow.error;
    EXPECT_EQ(narrow.set.picture.screen, ScreenMode::colours16);
    EXPECT_EQ(narrow.set.picture.palette[3], (machine::PaletteEntry{3, 0, 0}));
    EXPECT_EQ(narrow.set.places, (Places{{0, 16}}));
}

TEST(KissPaletteLayout, FilesInTheirOrder) {
    // The position in the list is the number of the palette file, so an unreadable file keeps its
    // slot, with no entries and a reason.
    const auto files = [](std::vector<int> colours) {
        std::vector<kiss::LoadedPaletteFile> list;
        for (int c : colours)
            list.push_back(c ? kiss::LoadedPaletteFile{palette_file(c), "", ""}
                             : kiss::LoadedPaletteFile{std::nullopt, "is missing", ""});
        return list;
    };
    struct Case {
        const char* name;
        std::vector<int> colours;  // 0: a file that could not be read
        Places places;
    };
    Places seventeen{{0, 16}};
    for (int k = 1; k < 17; ++k) seventeen.push_back({16 + 15 * (k - 1), 15});
    Places eighteen = seventeen;
    eighteen.push_back({});
    // Places are given in the order of the files. One that does not fit or is unreadable uses
    // nothing up: in 16, 256, 16 the last file still gets 16 to 30. After a first file of 256
    // nothing else fits.
    const Case cases[] = {
        {"three of 16", {16, 16, 16}, {{0, 16}, {16, 15}, {31, 15}}},
        {"one of 256", {256}, {{0, 256}}},
        {"256, then 16", {256, 16}, {{0, 256}, {}}},
        {"16, 256, 16", {16, 256, 16}, {{0, 16}, {}, {16, 15}}},
        {"one unreadable", {16, 0, 16}, {{0, 16}, {}, {16, 15}}},
        {"seventeen of 16", std::vector<int>(17, 16), seventeen},
        {"eighteen of 16", std::vector<int>(18, 16), eighteen},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kiss::lay_out_palette_files(files(c.colours)), c.places) << c.name;
}

TEST(KissPaletteLayout, HardwareEntryOfAColour) {
    // File 0 counts from colour 0, a later file from colour 1: first entry + colour - 1, so colour
    // 1 at {31, 15} is 31 and colour 15 is 45. A colour past the file's, or a file with no place,
    // gives entry 0.
    EXPECT_EQ(kiss::hardware_entry(0, {0, 16}, 0), 0);
    EXPECT_EQ(kiss::hardware_entry(0, {0, 16}, 15), 15);
    EXPECT_EQ(kiss::hardware_entry(0, {0, 16}, 16), 0) << "past the file's colours";
    EXPECT_EQ(kiss::hardware_entry(0, {0, 256}, 255), 255);
    EXPECT_EQ(kiss::hardware_entry(2, {31, 15}, 1), 31);
    EXPECT_EQ(kiss::hardware_entry(2, {31, 15}, 15), 45);
    EXPECT_EQ(kiss::hardware_entry(2, {31, 15}, 16), 0);
    EXPECT_EQ(kiss::hardware_entry(2, {}, 1), 0) << "a file with no place";
}

}  // namespace
