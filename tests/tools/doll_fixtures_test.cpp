// The fixture dolls drawn as the host tool draws them, each pixel of the whole screen against
// the grid worked out by hand, with the screen each set needs and where its palette files lie.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/grid_file.h"
#include "tools/doll.h"

namespace {

using Places = std::vector<kiss::PalettePlace>;
using machine::ScreenMode;

// The colour a pixel of the picture shows: a 4-bit level n as n * 17, an 8-bit one as it is.
tools_test::Rgb shown(const machine::Picture& picture, int x, int y) {
    const uint8_t p = picture.at(x, y);
    if (picture.screen == ScreenMode::colours256) {
        const machine::PaletteEntry256& c = picture.palette256[p];
        return {c.red, c.green, c.blue};
    }
    // The mask keeps the number within the 16 entries.
    const machine::PaletteEntry& c = picture.palette[p & 15];
    using machine::PaletteEntry;
    return {PaletteEntry::to_8bit(c.red), PaletteEntry::to_8bit(c.green),
            PaletteEntry::to_8bit(c.blue)};
}

// One doll and set with what drawing must give: the grid of colours, the screen, the palette
// files' places in order and the notes. A palette file that got no room has the empty place {},
// and the notes are compared whole and in order.
struct FixtureCase {
    const char* name;
    std::string doll;  // from tests/tools
    int set;
    std::string grid;  // from the doll's folder
    ScreenMode screen;
    Places places;
    std::vector<std::string> notes;  // with `D' for the doll's folder
};

class DollFixtures : public testing::TestWithParam<FixtureCase> {};

// Draws the doll, then checks notes, screen, palette places and the description in `shows` before
// comparing pixels. A failure to read the grid or to draw ends the test; the other checks go on,
// so one run reports them all.
TEST_P(DollFixtures, DrawnAsWorkedOutByHand) {
    const FixtureCase& c = GetParam();
    const std::string path = std::string(FIXTURES) + "/" + c.doll;
    // The last slash ends the folder: doll/fixture.cnf gives the doll folder, where the grid is
    // looked for too.
    const std::string folder = path.substr(0, path.rfind('/'));
    tools_test::Grid grid;
    std::string error;
    ASSERT_TRUE(tools_test::read_grid(folder + "/" + c.grid, grid, error)) << error;
    tools::DrawnDoll doll;
    std::vector<std::string> notes;
    ASSERT_TRUE(tools::draw_doll(path, {c.set, 0}, doll, notes, error)) << error;
    std::vector<std::string> want_notes;
    for (std::string note : c.notes) {
        // Puts the folder in for each D, so `D/b.cel' becomes the full path in the message; a
        // wanted note can use a capital D for nothing else.
        for (std::size_t at; (at = note.find('D')) != std::string::npos;)
            note.replace(at, 1, folder);
        want_notes.push_back(note);
    }
    EXPECT_EQ(notes, want_notes);
    EXPECT_EQ(doll.picture.screen, c.screen);
    // Reduces the shown palette files to first colour and count, the form the cases are written
    // in.
    Places places;
    for (const machine::PaletteFilePlace& file : doll.shows.palette_files)
        places.push_back({file.first, file.count});
    EXPECT_EQ(places, c.places);
    EXPECT_EQ(doll.shows.kind, machine::ScreenShows::Kind::doll);
    EXPECT_EQ(doll.shows.path, path);
    EXPECT_EQ(doll.shows.set, c.set);
    int differences = 0;
    for (int y = 0; y < doll.picture.height; ++y)
        for (int x = 0; x < doll.picture.width; ++x) {
            // A grid pixel without a value is skipped by the test below and left unchecked.
            const auto want = grid.at(x, y);
            // The count rises only for a differing pixel and goes on past five, so 200 wrong
            // pixels give five named ones and the total at the end.
            if (want && shown(doll.picture, x, y) != *want && ++differences <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y;
        }
    EXPECT_EQ(differences, 0);
}

// The files' places follow on from one another: 16 colours from 0, then 15 from 16, then 15 from
// 31, ending at 46. In the last case the second file finds no room and takes none, so the third
// starts at 16 where the first ended, and the cel left out is named in the note.
INSTANTIATE_TEST_SUITE_P(
    Dolls, DollFixtures,
    testing::Values(
        FixtureCase{"sixteen_colours_set_0",
                    "doll/fixture.cnf",
                    0,
                    "set0.txt",
                    ScreenMode::colours16,
                    {{0, 16}},
                    {}},
        FixtureCase{"sixteen_colours_set_1",
                    "doll/fixture.cnf",
                    1,
                    "set1.txt",
                    ScreenMode::colours16,
                    {{0, 16}},
                    {}},
        FixtureCase{"placement_set_0",
                    "placement/placement.cnf",
                    0,
                    "set0.txt",
                    ScreenMode::colours16,
                    {{0, 16}},
                    {}},
        FixtureCase{"eight_bit_set_0",
                    "eight_bit/eight_bit.cnf",
                    0,
                    "set0.txt",
                    ScreenMode::colours256,
                    {{0, 256}},
                    {}},
        FixtureCase{"eight_bit_set_1",
                    "eight_bit/eight_bit.cnf",
                    1,
                    "set1.txt",
                    ScreenMode::colours256,
                    {{0, 256}},
                    {}},
        FixtureCase{"three_files_set_0",
                    "three_files/three_files.cnf",
                    0,
                    "set0.txt",
                    ScreenMode::colours256,
                    {{0, 16}, {16, 15}, {31, 15}},
                    {}},
        FixtureCase{"three_files_set_1",
                    "three_files/three_files.cnf",
                    1,
                    "set1.txt",
                    ScreenMode::colours256,
                    {{0, 16}, {16, 15}, {31, 15}},
                    {}},
        FixtureCase{"a_file_that_does_not_fit",
                    "no_fit/no_fit.cnf",
                    0,
                    "set0.txt",
                    ScreenMode::colours256,
                    {{0, 16}, {}, {16, 15}},
                    {"`D/no_fit.cnf': set 0: the palette file `D/big.kcf' (line 5) does not fit "
                     "into the screen's 256 colours beside the palette files before it; the cel "
                     "left out: `D/b.cel' (line 8)"}}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

}  // namespace
