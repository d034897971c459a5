/*
 * Composes whole dolls from configuration text and tiny cels, and compares the resulting screen
 * with rows of characters. Each test goes through the fixture's compose(), which parses the text,
 * pairs the cel and palette lines with the files given, and returns the playfield, border, notes
 * and error. One table covers placing and overlap, where no note may appear; a second covers dolls
 * that are drawn with something left out or changed, and the notes that say so; a third covers
 * dolls that are refused. A cel name not in the map given counts as a file that did not load.
 */
#include "kiss/compose.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/kiss/compose_fixture.h"

namespace {

using namespace compose_test;

// The text's own (width,height) line sets how many rows and columns are compared, as the fixture
// crops the screen to it.
struct PlaceCase {
    const char* name;
    std::string text;
    std::vector<std::string> playfield;
};

class KissComposePlaces : public testing::TestWithParam<PlaceCase> {};

TEST_P(KissComposePlaces, ObjectsOnThePlayfield) {
    // 2 x 1 cels of one colour, some with offsets, and one wider than any playfield here.
    const std::map<std::string, kiss::Cel> cels{
        {"a.cel", cel({"11"})},     {"b.cel", cel({"22"}, 3, 0)},    {"c.cel", cel({"33"}, 2, 2)},
        {"d.cel", cel({"4", "4"})}, {"e.cel", cel({"5.555555"}, 0)}, {"f.cel", cel({".6", "66"})}};
    const Composed r = compose(GetParam().text, cels);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.playfield, GetParam().playfield);
    // This holds for the case with the missing x.cel too: that cel belongs to set 1 while set 0 is
    // shown, so its absence is not worth a note.
    EXPECT_EQ(r.notes, std::vector<std::string>{});
}

// An object's frame spans from its origin to the far edge of its cels, offsets included, and the
// frame is moved back until it fits. With b.cel at offset 3 and 2 wide, the frame is 5 wide, so on
// a playfield of 6 the x of 3 becomes 1. An object wider than the playfield goes to 0 and is cut
// at the right. In the overlap cases a 0 pixel lets the lower cel through: f.cel over a.cel, both
// at 0,0, gives 1 then 6 in the first row.
INSTANTIATE_TEST_SUITE_P(
    Cases, KissComposePlaces,
    testing::Values(
        PlaceCase{"at_its_position_plus_offset",
                  "(6,3)\n%p.kcf\n#0 b.cel\n$0 1,1\n",
                  {"......", "....22", "......"}},
        // Its origin moves to 0,0 although the offset cel alone would lie inside.
        PlaceCase{"origin_left_of_and_above",
                  "(6,4)\n%p.kcf\n#0 c.cel\n$0 -1,-1\n",
                  {"......", "......", "..33..", "......"}},
        // The frame is a.cel and b.cel together, b.cel of another set: it moves back to x 1.
        PlaceCase{"frame_of_every_cel",
                  "(6,2)\n%p.kcf\n#0 a.cel\n#0 b.cel :1\n$0 3,0\n$1 3,0\n",
                  {".11...", "......"}},
        PlaceCase{"frame_of_every_cel_shown",
                  "(6,2)\n%p.kcf\n#0 a.cel\n#0 b.cel\n$0 3,0\n",
                  {".11.22", "......"}},
        // A cel that did not load takes no part in the frame.
        PlaceCase{"frame_without_a_missing_cel",
                  "(6,2)\n%p.kcf\n#0 a.cel\n#0 x.cel :1\n$0 4,0\n$1 4,0\n",
                  {"....11", "......"}},
        PlaceCase{"past_the_right_edge", "(6,2)\n%p.kcf\n#0 a.cel\n$0 5,1\n", {"......", "....11"}},
        PlaceCase{
            "past_the_bottom_edge", "(3,3)\n%p.kcf\n#0 d.cel\n$0 1,2\n", {"...", ".4.", ".4."}},
        PlaceCase{
            "larger_than_the_playfield", "(6,2)\n%p.kcf\n#0 e.cel\n$0 3,1\n", {"......", "5.5555"}},
        // Painter's order: the first listed lies on top, colour 0 shows what lies below.
        PlaceCase{"first_listed_on_top",
                  "(3,2)\n%p.kcf\n#0 f.cel\n#1 a.cel\n$0 0,0 1,0\n",
                  {".61", "66."}},
        // One cel named twice at one place, another between: the upper copy shows.
        PlaceCase{"one_cel_twice",
                  "(3,2)\n%p.kcf\n#0 f.cel\n#1 a.cel\n#0 f.cel\n$0 0,0 0,0\n",
                  {"16.", "66."}},
        // An object written `*', or past a short set line, lies at 0,0.
        PlaceCase{"absent_object_at_the_origin",
                  "(4,2)\n%p.kcf\n#0 a.cel\n#1 d.cel\n$0 * 2,0\n",
                  {"114.", "..4."}},
        PlaceCase{"past_a_short_set_line",
                  "(4,2)\n%p.kcf\n#0 d.cel\n#1 a.cel\n$0 3,0\n",
                  {"11.4", "...4"}},
        // Object 1's frame (8 wide) is wider than the playfield: object 0 may lie up to x 8
        // - 2, past the playfield's right edge, where it is cut, but not pulled to 0.
        // A palette screen has no colour between two entries: translucent cels are opaque.
        PlaceCase{"translucent_drawn_opaque", "(2,1)\n%p.kcf\n#0 a.cel ;%t128\n$0 0,0\n", {"11"}},
        PlaceCase{"beside_a_frame_wider_than_the_playfield",
                  "(6,2)\n%p.kcf\n#0 a.cel\n#1 e.cel\n$0 5,0 0,1\n",
                  {".....1", "5.5555"}}),
    [](const auto& test_case) { return test_case.param.name; });

TEST(KissCompose, PlayfieldAndBorder) {
    const Composed r = compose("(2,1)\n%p.kcf\n[7\n#0 a.cel\n$0 0,0\n", {{"a.cel", cel({"1"})}});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.playfield, (std::vector<std::string>{"1."}));
    // The fixture reads the border from the last pixel of the screen, which a 2 x 1 playfield does
    // not reach. The empty pixel inside the playfield stays 0, so the border colour must not leak
    // into it.
    EXPECT_EQ(r.border, 7);
}

// The choice is the set number, then the palette file number; {} takes 0 for both. Notes are
// compared whole and in order, and begin with the warnings of the parser, since the fixture hands
// those on to the composer.
struct NoteCase {
    const char* name;
    std::string text;
    kiss::Choice choice;
    std::vector<std::string> playfield;
    std::vector<std::string> notes;
};

class KissComposeNotes : public testing::TestWithParam<NoteCase> {};

TEST_P(KissComposeNotes, LeavesOutWhatCannotBeDrawn) {
    // Pixels are base 36 digits: g is 16, the first number past a palette file of 16 colours, and
    // f is 15, the last one inside it.
    const std::map<std::string, kiss::Cel> cels{
        {"a.cel", cel({"11"})}, {"wide.cel", cel({"g1"})}, {"top.cel", cel({"f1"})}};
    const Composed r = compose(GetParam().text, cels, GetParam().choice);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.playfield, GetParam().playfield);
    EXPECT_EQ(r.notes, GetParam().notes);
}

// An undrawn pixel acts like colour 0: the g of wide.cel lets the 1 of a.cel below show, giving
// 11. With two palette files, object 0 covers x 0 and 1 in the second file's colour and object 1
// covers x 1 and 2 from beneath, so only its last pixel is seen. In the 700-wide case the object
// may stay at 639, because the limit comes from the configured 700 and not from the screen's 640;
// its second pixel is cut off.
INSTANTIATE_TEST_SUITE_P(
    Cases, KissComposeNotes,
    testing::Values(
        NoteCase{"missing_cel",
                 "(3,1)\n%p.kcf\n#0 x.cel\n#0 a.cel\n$0 0,0\n",
                 {},
                 {"11."},
                 {"`d/x.cel' is missing (`d/doll.cnf' line 3); the cel is left out"}},
        // On the 256-colour screen, where file 0's 16 colours leave colour 16 undrawn.
        NoteCase{"pixels_above_15",
                 "(3,1)\n%p.kcf\n#0 wide.cel\n#0 a.cel\n$0 0,0\n",
                 {},
                 {"11."},
                 {"`d/wide.cel' (`d/doll.cnf' line 3) has colour numbers up to 16, past the 16 "
                  "colours of its palette file `d/p.kcf'; those pixels are not drawn"}},
        NoteCase{
            "pixels_up_to_15", "(3,1)\n%p.kcf\n#0 top.cel\n#0 a.cel\n$0 0,0\n", {}, {"f1."}, {}},
        // Object 1 lies past the set line's positions: at 0,0, without a word.
        NoteCase{"no_position",
                 "(3,1)\n%p.kcf\n#1 a.cel\n#1 a.cel\n#0 a.cel\n$0 1,0\n",
                 {},
                 {"111"},
                 {}},
        // Both files' cels, whichever the editor takes: file 1's colour 1 is entry 16.
        NoteCase{"other_palette_file",
                 "(3,1)\n%p.kcf\n%q.kcf\n#0 a.cel *1\n#1 a.cel *5\n$0 0,0 1,0\n",
                 {0, 1},
                 {"gg1"},
                 {"`d/doll.cnf' line 5: there is no palette file 5; the cel takes palette file 0"}},
        // Two % lines: files 0 and 1, so *2 is the first number past them.
        NoteCase{"palette_file_of_the_count",
                 "(3,1)\n%p.kcf\n%q.kcf\n#0 a.cel *2\n$0 0,0\n",
                 {},
                 {"11."},
                 {"`d/doll.cnf' line 4: there is no palette file 2; the cel takes palette file 0"}},
        NoteCase{"playfield_cut_at_the_screen",
                 "(700,1)\n%p.kcf\n#0 a.cel\n$0 639,0\n",
                 {},
                 {std::string(639, '.') + "1"},
                 {"`d/doll.cnf': the playfield of 700 x 1 is cut at the screen's 640 x 400"}},
        NoteCase{"many_missing_cels",
                 "(3,1)\n%p.kcf\n" +
                     [] {
                         std::string lines;
                         for (int i = 0; i < 25; ++i) lines += "#0 x.cel\n";
                         return lines;
                     }() +
                     "#0 a.cel\n$0 0,0\n",
                 {},
                 {"11."},
                 [] {
                     std::vector<std::string> notes;
                     for (int line = 3; line < 23; ++line)
                         notes.push_back("`d/x.cel' is missing (`d/doll.cnf' line " +
                                         std::to_string(line) + "); the cel is left out");
                     notes.push_back("5 more warnings");
                     return notes;
                 }()}),
    [](const auto& test_case) { return test_case.param.name; });

// The error is the full message, starting with the configuration's path; most of these texts have
// no playfield line, which the parser accepts.
struct RefuseCase {
    const char* name;
    std::string text;
    kiss::Choice choice;
    std::string error;
};

class KissComposeRefuses : public testing::TestWithParam<RefuseCase> {};

TEST_P(KissComposeRefuses, NamingTheConfiguration) {
    // Only gone.kcf is unreadable; any other palette name gets the fixture's default file of 16
    // colours. The cel map holds a.cel alone, so x.cel is a missing cel.
    const Composed r = compose(GetParam().text, {{"a.cel", cel({"1"})}}, GetParam().choice,
                               {{"gone.kcf", std::nullopt}});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, GetParam().error);
}

// Set and palette file numbers start at 0, so number 1 is already too high when one file is
// listed. Palette file 0 and the chosen file must both be readable, even if no cel uses them: the
// doll with gone.kcf first is refused although its cel takes file 1. Any other unreadable file
// only costs the cels that use it, and the doll is refused once none remain. The count in the
// message takes in just the cels of the shown set, so a cel marked :1 is not among those of set 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, KissComposeRefuses,
    testing::Values(
        RefuseCase{"no_such_set",
                   "%p.kcf\n#0 a.cel\n$0 0,0\n",
                   {2, 0},
                   "`d/doll.cnf' has no set 2: its $ lines define sets 0 to 0"},
        RefuseCase{"no_set_line",
                   "%p.kcf\n#0 a.cel\n",
                   {},
                   "`d/doll.cnf' has no set 0: it has no set line ($)"},
        RefuseCase{"no_such_palette_file",
                   "%p.kcf\n#0 a.cel\n$0 0,0\n",
                   {0, 1},
                   "`d/doll.cnf' has no palette file 1: its % lines list 1"},
        RefuseCase{"nothing_to_draw",
                   "%p.kcf\n#0 a.cel :1\n#1 x.cel\n$0 * 0,0\n$1\n",
                   {},
                   "`d/doll.cnf': set 0 (line 4) has no cel that can be drawn: its one cel is "
                   "left out"},
        RefuseCase{"no_cel_in_the_set",
                   "%p.kcf\n#0 a.cel :1\n$0 0,0\n$1\n",
                   {},
                   "`d/doll.cnf': set 0 (line 3) has no cel that can be drawn: no cel line is in "
                   "the set"},
        RefuseCase{"nothing_but_cels_of_an_unreadable_palette_file",
                   "%p.kcf\n%gone.kcf\n#0 a.cel *1\n$0 0,0\n",
                   {},
                   "`d/doll.cnf': set 0 (line 4) has no cel that can be drawn: its one cel is "
                   "left out"},
        RefuseCase{"all_cels_left_out",
                   "%p.kcf\n%gone.kcf\n#0 a.cel *1\n#0 a.cel *1 :0\n$0 0,0\n",
                   {},
                   "`d/doll.cnf': set 0 (line 5) has no cel that can be drawn: all its 2 cels "
                   "are left out"},
        RefuseCase{"first_palette_file_unreadable",
                   "%gone.kcf\n%q.kcf\n#0 a.cel *1\n$0 0,0\n",
                   {},
                   "`d/doll.cnf' line 1: palette file `d/gone.kcf' cannot be opened: No such "
                   "file or directory"},
        RefuseCase{"chosen_palette_file_unreadable",
                   "%p.kcf\n%gone.kcf\n#0 a.cel\n$0 0,0\n",
                   {0, 1},
                   "`d/doll.cnf' line 2: palette file `d/gone.kcf' cannot be opened: No such "
                   "file or directory"}),
    [](const auto& test_case) { return test_case.param.name; });

}  // namespace
