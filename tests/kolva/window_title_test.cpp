/*
 * Checks the title text first on its own, built from a colour file, an optional doll and a
 * modified flag, and then in a running editor. There the tests queue clicks and keys, run turns so
 * that they take effect, and read the title from the test front end. The star follows a comparison
 * of the colours held with those last saved or loaded, not the mere fact of an edit: undoing to
 * that state clears it, and undoing past a save sets it again.
 */
#include "kolva/window_title.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "editor_test.h"
#include "kolva/bank/palette_files.h"
#include "kolva/command_decoding.h"

namespace kolva {
namespace {

TEST(WindowTitle, NamesTheColourFileAndTheDollWithoutFolders) {
    struct Case {
        const char* colour_file;
        std::optional<DollInfo> doll;
        bool modified;
        const char* title;
    };
    // A folder ends at a slash, a backslash or a drive's colon, so "dolls/" leaves an empty name.
    // Control characters, among them tab, newline, escape and 0x7f, become question marks, while
    // bytes from 0x80 up pass through, which keeps UTF-8 names whole.
    const Case cases[] = {
        {"colours.kcf", std::nullopt, false, "kolva - colours.kcf"},
        {"colours.kcf", std::nullopt, true, "kolva - *colours.kcf"},
        {"dolls/doll.kcf", DollInfo{"/home/u/dolls/doll.cnf", 1, 0}, false,
         "kolva - doll.kcf (doll.cnf, set 1)"},
        {"A:\\DOLLS\\DOLL.KCF", DollInfo{"/d/doll.cnf", 9, 2}, true,
         "kolva - *DOLL.KCF (doll.cnf, set 9)"},
        {"B:X.KCF", std::nullopt, false, "kolva - X.KCF"},
        {"tab\there\x1b.kcf", DollInfo{"/d/new\nline.cnf", 0, 0}, false,
         "kolva - tab?here?.kcf (new?line.cnf, set 0)"},
        {"del\x7f.kcf", DollInfo{"/d/del\x7f.cnf", 0, 0}, false,
         "kolva - del?.kcf (del?.cnf, set 0)"},
        {"\xe8\x89\xb2.kcf", std::nullopt, false, "kolva - \xe8\x89\xb2.kcf"},
        {"dolls/", std::nullopt, false, "kolva - "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(window_title(c.colour_file, c.doll, c.modified), c.title) << c.colour_file;
}

using kolva::testing::EditorTest;
using WindowTitleInEditor = EditorTest;

// Set 1, entry 0 is the cell at (360, 117); the red button is at (361, 49).
TEST_F(WindowTitleInEditor, IsMarkedWhileTheBankDiffersFromTheColourFile) {
    app.doll = DollInfo{"/dolls/doll.cnf", 3, 0};
    start();
    EXPECT_EQ(front_end->title, "kolva - colours.kcf (doll.cnf, set 3)");

    // The first click selects the cell, the second raises its red level.
    click(360, 117);
    click(361, 49);
    EXPECT_EQ(front_end->title, "kolva - *colours.kcf (doll.cnf, set 3)");
    turns(12);  // the red button comes up again
    front_end->pending_keys.push_back(key_undo);
    turns(1);
    EXPECT_EQ(front_end->title, "kolva - colours.kcf (doll.cnf, set 3)") << "undone to the start";
    front_end->pending_keys.push_back(key_redo);
    turns(1);
    EXPECT_EQ(front_end->title, "kolva - *colours.kcf (doll.cnf, set 3)");

    front_end->pending_keys.push_back(key_save);
    turns(1);
    EXPECT_TRUE(std::filesystem::exists(color_file));
    EXPECT_EQ(front_end->title, "kolva - colours.kcf (doll.cnf, set 3)") << "saved";
    // The colours return to the start, but the file now holds the edited ones, so the same undo
    // that cleared the star before sets it here.
    front_end->pending_keys.push_back(key_undo);
    turns(1);
    EXPECT_EQ(front_end->title, "kolva - *colours.kcf (doll.cnf, set 3)") << "undone past the save";
}

TEST_F(WindowTitleInEditor, ALoadOfTheColourFileIsWhatItIsComparedWith) {
    start();
    click(360, 117);
    click(361, 49);
    front_end->pending_keys.push_back(key_save);
    // Enough turns to handle the save and also to let the red button come up, so that the next
    // click on it counts.
    turns(12);
    const std::string first_save = scratch.path("first.kcf");
    std::filesystem::copy_file(color_file, first_save);
    click(361, 49);
    front_end->pending_keys.push_back(key_save);
    turns(1);
    ASSERT_EQ(front_end->title, "kolva - colours.kcf");
    // The file changed under the editor; "Load all" shows what it holds now.
    std::filesystem::copy_file(first_save, color_file,
                               std::filesystem::copy_options::overwrite_existing);
    // The first copy holds one step of red and the second save held two. After the load the editor
    // holds one step again; compared with the second save it would be marked, so the missing star
    // shows that loading renews what it is compared with.
    ASSERT_TRUE(load_all_sets(app.palette_io(), app.options.color_file).loaded());
    turns(1);
    EXPECT_EQ(front_end->title, "kolva - colours.kcf");
    click(361, 49);
    EXPECT_EQ(front_end->title, "kolva - *colours.kcf");
}

TEST_F(WindowTitleInEditor, AnEditOfTheLivePaletteLeavesItUnmarked) {
    start();
    // Copied before the click, since the entry itself is about to change.
    const uint8_t red = entry(0, 0)->red;
    click(360, 103);  // set 0, the driver's palette, which the colour file does not hold
    click(361, 49);
    // Makes sure that the edit took place; without it, an unmarked title would prove nothing.
    ASSERT_EQ(entry(0, 0)->red, red + 1);
    EXPECT_EQ(front_end->title, "kolva - colours.kcf");
}

TEST_F(WindowTitleInEditor, AFailedSaveKeepsTheMark) {
    // The folders do not exist, so the file cannot be created there.
    const std::string unreachable = scratch.path("no/such/folder/colours.kcf");
    app.options.color_file = unreachable.c_str();
    start();
    click(360, 117);
    click(361, 49);
    ::testing::internal::CaptureStderr();
    front_end->pending_keys.push_back(key_save);
    turns(1);
    // The failure has to be reported on standard error, and the edit still counts as unsaved.
    EXPECT_NE(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(front_end->title, "kolva - *colours.kcf");
}

// Under a doll of two palette files: the title names the file edited, and has the mark while
// either file holds unsaved changes; Ctrl+S saves the changed file, and leaves the other one's
// bytes and inode alone.
TEST_F(WindowTitleInEditor, NamesTheFileEditedAndIsMarkedWhileAnyFileHoldsChanges) {
    const std::string first = scratch.path("first.kcf"), second = scratch.path("second.kcf");
    // Both files start with the same bytes, so comparing with this string later tells which of
    // them was changed.
    const std::string palette(32, '\x11');  // one palette of the old layout
    std::ofstream(first, std::ios::binary) << palette;
    std::ofstream(second, std::ios::binary) << palette;
    app.options.color_file = first.c_str();
    app.doll =
        DollInfo{scratch.path("doll.cnf"), 0, 0, {{"first.kcf", 0, 16}, {"second.kcf", 16, 15}}};
    start();
    EXPECT_EQ(front_end->title, "kolva - first.kcf (doll.cnf, set 0)");

    click(360, 117);
    click(361, 49);
    EXPECT_EQ(front_end->title, "kolva - *first.kcf (doll.cnf, set 0)");
    turns(12);
    front_end->pending_keys.push_back(key_next_file);
    turns(2);
    // Nothing was edited in the second file; the star comes from the first, which is no longer the
    // one named.
    EXPECT_EQ(front_end->title, "kolva - *second.kcf (doll.cnf, set 0)") << "the first unsaved";
    // Writing the same bytes to a new file and renaming it over the old one would pass a
    // comparison of contents, but the inode would differ.
    const auto inode = [](const std::string& path) {
        struct stat s {};
        ::stat(path.c_str(), &s);
        return s.st_ino;
    };
    // Taken before the save, to be compared after it.
    const auto second_inode = inode(second);
    front_end->pending_keys.push_back(key_save);
    turns(1);
    EXPECT_EQ(front_end->title, "kolva - second.kcf (doll.cnf, set 0)") << "both saved";
    EXPECT_NE(scratch.read("first.kcf"), palette);
    EXPECT_EQ(scratch.read("second.kcf"), palette);
    EXPECT_EQ(inode(second), second_inode) << "the unchanged file was written";

    // Shift has to stay down until the turns have run, because a queued key is handled only there.
    front_end->shift = true;
    front_end->pending_keys.push_back(key_next_file);
    turns(2);
    front_end->shift = false;
    EXPECT_EQ(front_end->title, "kolva - first.kcf (doll.cnf, set 0)");
    // No cell is clicked first: the red step must land on the one selected in this file before the
    // switch.
    click(361, 49);
    EXPECT_EQ(front_end->title, "kolva - *first.kcf (doll.cnf, set 0)") << "its selection kept";
}

}  // namespace
}  // namespace kolva
