// The file selector's buttons that load and save palettes, and its colour file field.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

#include "kcf_write.h"
#include "kolva/files/file_selector.h"
#include "kolva/files/paths.h"
#include "window_fixture.h"

namespace fs = std::filesystem;

namespace {

using kolva_test::WindowTest;

// Widget positions to click.
constexpr int16_t load1_x = 150, load1_y = 72;
constexpr int16_t kissgs_x = 140, kissgs_y = 22;
constexpr int16_t loadall_x = 10, loadall_y = 22;
constexpr int16_t saveall_x = 50, saveall_y = 22;
constexpr int16_t color_field_x = 10, color_field_y = 5;
constexpr int16_t name_field_x = 70, name_field_y = 56;
// List rows are 14 pixels high and start at y 68. The extra 3 keeps the point inside the row, so
// row 2 gives 68 + 28 + 3 = 99. A row number equals an entry index as long as the list is not
// scrolled.
int16_t row_y(int row) {
    return int16_t(68 + 14 * row + 3);
}

// Set k of a test file: entry e has the levels green (k + e) & 15, red k, blue e.
machine::PaletteEntry test_color(int set, int entry, int salt) {
    // The salt shifts the set number, so set 0 with salt 3 has the colours of set 3 without salt.
    // Sums wrap at 16: set 15 with salt 5 has red 20 & 15 = 4.
    return {uint8_t((set + entry + salt) & 15), uint8_t((set + salt) & 15), uint8_t(entry & 15)};
}

class SelectorLoadTest : public WindowTest {
  protected:
    // At most 16 sets fit, because the span is cut from an array of 16. A failed ASSERT returns
    // from this helper alone; the calling test runs on.
    void write_kcf(const std::string& name, kcf::Layout layout, int sets, int salt = 0) {
        std::array<kolva::PaletteSet, 16> palettes{};
        for (int k = 0; k < sets; ++k)
            for (int e = 0; e < 16; ++e) {
                machine::PaletteEntry c = test_color(k, e, salt);
                palettes[size_t(k)][size_t(e)] = {c.green, c.red, c.blue};
            }
        std::FILE* file = std::fopen((root_ / name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(test_support::kcf_write_palettes(std::span(palettes.data(), size_t(sets)), file,
                                                   layout),
                  0);
        std::fclose(file);
    }
    // Builds a signature ending in 0x1a, 32 zero header bytes, then 16 * 3 = 48 palette bytes in
    // the order green, red, blue. The colours are those of set 7, whichever row they are loaded
    // into later.
    void write_mag(const std::string& name) {
        std::string bytes = "MAKI02  PC98user  a comment\x1a";
        bytes += std::string(32, '\0');
        for (int e = 0; e < 16; ++e) {
            machine::PaletteEntry c = test_color(7, e, 0);
            // A four-bit level is doubled into both halves of its byte, so 7 is stored as 0x77 and
            // 15 as 0xff.
            for (uint8_t level : {c.green, c.red, c.blue}) bytes += char(level << 4 | level);
        }
        bytes += std::string(64, '\0');
        std::ofstream(root_ / name, std::ios::binary) << bytes;
    }
    // Stops at the first entry that differs. The salt must be the one the file was written with.
    bool row_holds(int row, int set, int salt = 0) {
        for (int e = 0; e < 16; ++e)
            if (!(app_->palette.bank[size_t(row)][size_t(e)] == test_color(set, e, salt)))
                return false;
        return true;
    }
    // Runs a press and tells whether the bell rang after whatever was reported.
    bool bell_after(int16_t x, int16_t y) {
        ::testing::internal::CaptureStderr();
        // The capture has to start before the click and is ended by reading it, so each call sees
        // the output of its own press. No output counts as no bell.
        click(x, y);
        std::string err = ::testing::internal::GetCapturedStderr();
        return !err.empty() && err.back() == '\a';
    }
    // Entry index of a name in the list.
    int entry(const std::string& name) {
        // The copy keeps both iterators in one vector. A name that is not listed gives the list's
        // size, an index just past the last entry.
        auto all = names();
        return int(std::find(all.begin(), all.end(), name) - all.begin());
    }
};

// The load picks the set one below the current row, so row 3 must end up with set 2. The toggle
// must stay off, since one set says nothing about the layout of a later save.
TEST_F(SelectorLoadTest, LoadOneSetFromAKcfFileIntoTheCurrentRow) {
    write_kcf("PAL.KCF", kcf::Layout::old_format, 16);
    start();
    open_and_read();
    app_->editor.current_cell.row = 3;
    click(20, row_y(entry("PAL.KCF")));
    ASSERT_STREQ(files().file_name, "PAL.KCF");
    // The main window is opened by hand to give the load something to redraw. The queue is drained
    // afterwards, so that the events of opening are not counted with those of the load.
    app_->editor.main_window = zet::ZetOpenWindow(app_->zet, 0, 352, 40, 196, 100, 1);
    while (!app_->zet.queue.empty()) app_->zet.queue.take_head();
    EXPECT_FALSE(bell_after(load1_x, load1_y));
    EXPECT_TRUE(row_holds(3, 2));  // row 3 takes the file's set 2
    EXPECT_FALSE(files().load1_busy);
    // The main window and then the selector above it redraw through queued exposes.
    std::vector<zet::ZetWindow> exposed;
    while (!app_->zet.queue.empty()) {
        zet::ZetEvent e = app_->zet.queue.take_head();
        if (e.type == zet::Expose) exposed.push_back(e.window);
    }
    // Comparing whole vectors checks the order and also that neither window is exposed twice.
    EXPECT_EQ(exposed,
              (std::vector<zet::ZetWindow>{app_->editor.main_window, files().files_window}));
    EXPECT_FALSE(app_->palette_files.kissgs_mode);  // a single set leaves the toggle alone
    EXPECT_EQ(machine_->bracket_violations(), 0u);
}

// A picture has a single palette, so the row number must not choose a set: row 5 gets the colours
// of set 7, not of set 4. The mixed-case extension has to be accepted too.
TEST_F(SelectorLoadTest, LoadOneSetFromAMagPicture) {
    write_mag("pic.Mag");
    start();
    open_and_read();
    app_->editor.current_cell.row = 5;
    click(20, row_y(entry("pic.Mag")));
    EXPECT_FALSE(bell_after(load1_x, load1_y));
    EXPECT_TRUE(row_holds(5, 7));
}

TEST_F(SelectorLoadTest, ALongHostNameIsLoadedThroughItsAlias) {
    write_kcf("a_long_palette_name.kcf", kcf::Layout::kissgs, 16, 3);
    start();
    open_and_read();
    app_->editor.current_cell.row = 1;
    // The alias fills the 8 + 1 + 3 characters of a short name. Row 2 is its place after the two
    // dot entries.
    ASSERT_EQ(names(), (std::vector<std::string>{".", "..", "A_LONG~1.KCF"}));
    click(20, row_y(2));
    EXPECT_FALSE(bell_after(load1_x, load1_y));
    EXPECT_TRUE(row_holds(1, 0, 3));
}

TEST_F(SelectorLoadTest, AFailedLoadRingsTheBell) {
    write("EMPTY.KCF", 0);
    start();
    open_and_read();
    // A copy of the whole bank is kept, so a failed load that touches a row other than the current
    // one is also noticed.
    auto before = app_->palette.bank;
    EXPECT_TRUE(bell_after(load1_x, load1_y));  // the initial name "*Noname*"
    click(20, row_y(entry("EMPTY.KCF")));
    EXPECT_TRUE(bell_after(load1_x, load1_y));
    EXPECT_EQ(app_->palette.bank, before);
}

// Sets 0 to 15 go to rows 1 to 16, which is why row - 1 is compared. Reading a KISS/GS file
// switches the toggle on, and once the file is removed the same button rings the bell.
TEST_F(SelectorLoadTest, LoadAllTakesTheColourFileAndItsLayout) {
    write_kcf("kolvatemp.kcf", kcf::Layout::kissgs, 16, 5);
    start();
    open_and_read();
    EXPECT_FALSE(bell_after(loadall_x, loadall_y));
    for (int row = 1; row <= 16; ++row) EXPECT_TRUE(row_holds(row, row - 1, 5)) << row;
    EXPECT_TRUE(app_->palette_files.kissgs_mode);
    fs::remove(root_ / "kolvatemp.kcf");
    EXPECT_TRUE(bell_after(loadall_x, loadall_y));
}

TEST_F(SelectorLoadTest, SaveAllWritesTheLayoutOfTheToggle) {
    start();
    open_and_read();
    click(saveall_x, saveall_y);
    // The old layout takes 16 * 16 colours of 2 bytes, 512 in all.
    EXPECT_EQ(fs::file_size(root_ / "kolvatemp.kcf"), 512u);  // the old layout
    click(kissgs_x, kissgs_y);
    EXPECT_TRUE(app_->palette_files.kissgs_mode);
    click(saveall_x, saveall_y);
    // A 32-byte header and 256 colours of 3 bytes make 32 + 768 = 800.
    EXPECT_EQ(fs::file_size(root_ / "kolvatemp.kcf"), 800u);  // KISS/GS with its header
    EXPECT_FALSE(files().saveall_busy);
    click(kissgs_x, kissgs_y);
    click(saveall_x, saveall_y);
    // Going back from 800 to 512 bytes shows that a save replaces the file instead of writing over
    // its beginning.
    EXPECT_EQ(fs::file_size(root_ / "kolvatemp.kcf"), 512u);
    EXPECT_EQ(machine_->bracket_violations(), 0u);
}

TEST_F(SelectorLoadTest, ANewColourFileNameIsUsedBySaveAll) {
    // Thirteen backspaces clear the thirteen characters of "kolvatemp.kcf" before the new name is
    // typed.
    start(
        "key bs\nkey bs\nkey bs\nkey bs\nkey bs\nkey bs\nkey bs\nkey bs\nkey bs\nkey bs\n"
        "key bs\nkey bs\nkey bs\ntype NEW.KCF\nkey enter\n");
    open_and_read();
    click(color_field_x, color_field_y);
    EXPECT_STREQ(app_->options.color_file, "NEW.KCF");
    // This compares pointers, not texts: after an edit the option points into the selector's own
    // buffer, which must therefore outlive its use.
    EXPECT_EQ(app_->options.color_file, files().color_file_edit);
    click(saveall_x, saveall_y);
    EXPECT_TRUE(fs::exists(root_ / "NEW.KCF"));
    EXPECT_FALSE(fs::exists(root_ / "kolvatemp.kcf"));
}

TEST_F(SelectorLoadTest, EscapeInTheColourFileFieldKeepsTheName) {
    start("type X\nkey esc\n");
    open_and_read();
    click(color_field_x, color_field_y);
    EXPECT_STREQ(app_->options.color_file, "kolvatemp.kcf");
}

TEST_F(SelectorLoadTest, AColourFileNameLongerThanTheFieldKeepsItsFullName) {
    const std::string long_name = std::string(100, 'p') + ".kcf";
    start("key enter\nkey bs\nkey enter\n");
    // The option holds a bare pointer, so long_name has to live until the test is done with it.
    app_->options.color_file = long_name.c_str();
    open_and_read();
    click(color_field_x, color_field_y);  // accepted as shown
    // The pointer is still the old one: Enter on unchanged text must not swap the 104-character
    // name for the shortened copy in the field.
    EXPECT_EQ(app_->options.color_file, long_name.c_str());
    click(saveall_x, saveall_y);
    EXPECT_TRUE(fs::exists(root_ / long_name));
    click(color_field_x, color_field_y);  // edited: the edited text becomes the name
    std::string edited = app_->options.color_file;
    EXPECT_LT(edited.size(), 79u);
    // The edited text must be a beginning of the long name, as the backspace merely took
    // characters off its end.
    EXPECT_EQ(long_name.compare(0, edited.size(), edited), 0);
}

TEST_F(SelectorLoadTest, TheFileNameFieldTakesTwelveCharacters) {
    write_kcf("PAL.KCF", kcf::Layout::old_format, 16);
    start("type ABCDEFGHIJKLMNOP\nkey enter\nkey esc\n");
    open_and_read();
    // Typing adds to the text already in the field, so it is emptied first. Of the 16 letters
    // typed, the 12 that a name of 8 + 1 + 3 needs are kept.
    std::strcpy(files().file_name, "");
    click(name_field_x, name_field_y);
    EXPECT_STREQ(files().file_name, "ABCDEFGHIJKL");
    click(20, row_y(entry("PAL.KCF")));
    click(name_field_x, name_field_y);  // Escape
    EXPECT_STREQ(files().file_name, "PAL.KCF");
}

TEST_F(SelectorLoadTest, ATypedDirectoryIsEnteredAndAFileIsRefused) {
    fs::create_directory(root_ / "Sub");
    write("Sub/IN.KCF", 512);
    write("PAL.KCF", 512);
    // The script serves three visits to the field: "Sub" with Enter, "/IN.KCF" with Enter, then
    // three backspaces that cut "a:Sub" to "a:" and an Escape.
    start("type Sub\nkey enter\ntype /IN.KCF\nkey enter\nkey bs\nkey bs\nkey bs\nkey esc\n");
    open_and_read();
    ASSERT_EQ(kolva::set_directory(files().listing, "A:"), 0);
    click(20, 40);  // the directory field shows "a:"; "Sub" is typed after it
    EXPECT_STREQ(files().listing.current_dir, "a:Sub");
    EXPECT_EQ(names(), (std::vector<std::string>{".", "..", "IN.KCF"}));
    click(20, 40);  // "a:Sub/IN.KCF" is no directory: nothing changes
    EXPECT_STREQ(files().listing.current_dir, "a:Sub");
    EXPECT_EQ(names(), (std::vector<std::string>{".", "..", "IN.KCF"}));
    click(20, 40);  // "a:" is typed, but Escape throws it away
    EXPECT_STREQ(files().listing.current_dir, "a:Sub");
    EXPECT_EQ(names(), (std::vector<std::string>{".", "..", "IN.KCF"}));
}

TEST_F(SelectorLoadTest, ALoadWhoseHeaderIsRejectedRingsTheBell) {
    std::string cel(32, '\0');
    cel.replace(0, 4, "KiSS");
    cel[4] = 0x20;  // a cel file, not palettes
    // The 800 bytes after the header would be enough for palettes, so the refusal must come from
    // the header and not from a short file.
    std::ofstream(root_ / "CEL.KCF", std::ios::binary) << cel << std::string(800, '\0');
    // Streaming a literal leaves out its terminating zero, so the file really holds no zero byte.
    std::ofstream(root_ / "NOZERO.MAG", std::ios::binary) << "MAKI02  no zero byte in here";
    start();
    open_and_read();
    for (const char* name : {"CEL.KCF", "NOZERO.MAG"}) {
        SCOPED_TRACE(name);
        std::strcpy(files().file_name, name);
        EXPECT_TRUE(bell_after(load1_x, load1_y));
    }
}

}  // namespace
