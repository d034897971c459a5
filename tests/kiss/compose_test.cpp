#include "kiss/compose.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// A cel of one colour index, or of the pixels given row by row ('.' for 0), at its offset.
kiss::Cel cel(std::vector<std::string> rows, int x_offset = 0, int y_offset = 0) {
    kiss::Cel c;
    c.width = int(rows[0].size());
    c.height = int(rows.size());
    c.x_offset = x_offset;
    c.y_offset = y_offset;
    for (const std::string& row : rows)
        for (char p : row) {
            const uint8_t index = p == '.' ? 0 : uint8_t(std::stoi(std::string(1, p), nullptr, 36));
            c.pixels.push_back(index);
            c.highest = std::max(c.highest, index);
        }
    return c;
}

struct Composed {
    bool ok = false;
    std::vector<std::string> playfield;  // its rows, colour 0 as '.'
    std::vector<std::string> notes;
    std::string error;
    uint8_t border = 0;
};

// Composes the set of the configuration's text with the cels named; names missing from `cels`
// did not load.
Composed compose(const std::string& text, const std::map<std::string, kiss::Cel>& cels,
                 kiss::Choice choice = {}) {
    Composed result;
    kiss::Config config;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    if (!kiss::parse_config({bytes, text.size()}, "d/doll.cnf", config, result.error))
        return result;
    std::vector<kiss::LoadedCel> loaded;
    for (const kiss::CelLine& line : config.cels) {
        const auto found = cels.find(line.file);
        loaded.push_back(found == cels.end()
                             ? kiss::LoadedCel{nullptr, "`d/" + line.file + "' is missing"}
                             : kiss::LoadedCel{&found->second, ""});
    }
    kiss::Notes notes = config.warnings;
    machine::Picture screen;
    result.ok = kiss::compose(config, choice, loaded, screen, notes, result.error);
    result.notes = notes.lines();
    if (!result.ok) return result;
    for (int y = 0; y < std::min(config.height, screen.height); ++y) {
        std::string row;
        for (int x = 0; x < std::min(config.width, screen.width); ++x) {
            const uint8_t p = screen.at(x, y);
            row += p ? "0123456789abcdef"[p] : '.';
        }
        result.playfield.push_back(row);
    }
    result.border = screen.at(screen.width - 1, screen.height - 1);
    return result;
}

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
    EXPECT_EQ(r.notes, std::vector<std::string>{});
}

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
                  {"16.", "66."}}),
    [](const auto& test_case) { return test_case.param.name; });

TEST(KissCompose, PlayfieldAndBorder) {
    const Composed r = compose("(2,1)\n%p.kcf\n[7\n#0 a.cel\n$0 0,0\n", {{"a.cel", cel({"1"})}});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.playfield, (std::vector<std::string>{"1."}));
    EXPECT_EQ(r.border, 7);
}

struct NoteCase {
    const char* name;
    std::string text;
    kiss::Choice choice;
    std::vector<std::string> playfield;
    std::vector<std::string> notes;
};

class KissComposeNotes : public testing::TestWithParam<NoteCase> {};

TEST_P(KissComposeNotes, LeavesOutWhatCannotBeDrawn) {
    const std::map<std::string, kiss::Cel> cels{
        {"a.cel", cel({"11"})}, {"wide.cel", cel({"g1"})}, {"top.cel", cel({"f1"})}};
    const Composed r = compose(GetParam().text, cels, GetParam().choice);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.playfield, GetParam().playfield);
    EXPECT_EQ(r.notes, GetParam().notes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KissComposeNotes,
    testing::Values(
        NoteCase{"missing_cel",
                 "(3,1)\n%p.kcf\n#0 x.cel\n#0 a.cel\n$0 0,0\n",
                 {},
                 {"11."},
                 {"`d/x.cel' is missing (`d/doll.cnf' line 3); the cel is left out"}},
        NoteCase{"pixels_above_15",
                 "(3,1)\n%p.kcf\n#0 wide.cel\n#0 a.cel\n$0 0,0\n",
                 {},
                 {"11."},
                 {"`d/wide.cel' has 8-bit pixels above 15, which a 16-colour screen cannot show "
                  "(`d/doll.cnf' line 3); the cel is left out"}},
        NoteCase{
            "pixels_up_to_15", "(3,1)\n%p.kcf\n#0 top.cel\n#0 a.cel\n$0 0,0\n", {}, {"f1."}, {}},
        NoteCase{"no_position",
                 "(3,1)\n%p.kcf\n#1 a.cel\n#1 a.cel\n#0 a.cel\n$0 1,0\n",
                 {},
                 {".11"},
                 {"`d/doll.cnf' line 6: set 0 gives no position for object 1; it is not drawn"}},
        NoteCase{"other_palette_file",
                 "(3,1)\n%p.kcf\n%q.kcf\n#0 a.cel *1\n#1 a.cel *5\n$0 0,0 1,0\n",
                 {0, 1},
                 {"11."},
                 {"`d/doll.cnf' line 5: there is no palette file 5; the cel takes palette file 0",
                  "`d/doll.cnf': set 0: 1 cel of another palette file than 1 is left out"}},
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

struct RefuseCase {
    const char* name;
    std::string text;
    kiss::Choice choice;
    std::string error;
};

class KissComposeRefuses : public testing::TestWithParam<RefuseCase> {};

TEST_P(KissComposeRefuses, NamingTheConfiguration) {
    const Composed r = compose(GetParam().text, {{"a.cel", cel({"1"})}}, GetParam().choice);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, GetParam().error);
}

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
                   "%p.kcf\n#0 a.cel\n#1 x.cel\n$0 * 0,0\n",
                   {},
                   "`d/doll.cnf': set 0 (line 4) has no cel that can be drawn"},
        RefuseCase{"nothing_of_that_palette_file",
                   "%p.kcf\n%q.kcf\n#0 a.cel\n$0 0,0\n",
                   {0, 1},
                   "`d/doll.cnf': set 0 (line 4) has no cel that can be drawn with palette file "
                   "1"}),
    [](const auto& test_case) { return test_case.param.name; });

}  // namespace
