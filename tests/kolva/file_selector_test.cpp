/*
 * Drives the file selector's window with simulated mouse events over real files and compares its
 * state and its screen pixels with what is expected. A test creates its files, calls start() and
 * opens the window; the list is filled by the first files_idle() after that, so tests that look at
 * the moment before use open() and the others open_and_read(). Held arrows also move on by
 * files_idle(), one row a turn, while clicks and drags act through files_event(). Event positions
 * are relative to the window, but pixels are read from the screen, so the window's origin is added
 * first. The thumb's geometry is also checked on a bare selector without a window.
 */
#include "kolva/files/file_selector.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kolva/app.h"
#include "kolva/entry.h"
#include "kolva/main_window.h"
#include "window_fixture.h"

namespace fs = std::filesystem;

namespace {

using kolva_test::WindowTest;

// With the mask on, README.TXT is left out, while the directory SUB is listed although it has no
// palette extension.
TEST_F(WindowTest, OpeningReadsTheWorkingDirectoryAtTheFirstIdleStep) {
    write("PAL.KCF", 16);
    write("README.TXT", 16);
    fs::create_directory(root_ / "SUB");
    start();
    open();
    // The field shows the host path behind a drive letter and with backslashes, so "/x/y" is
    // expected as "A:\x\y".
    std::string expected = "A:" + root_.string();
    std::replace(expected.begin(), expected.end(), '/', '\\');
    EXPECT_EQ(std::string(files().listing.current_dir), expected);
    EXPECT_FALSE(files().list_valid);  // the disk icon shows until the list is read
    EXPECT_EQ(kolva::files_idle(kolva::files_context(*app_)), 0);
    EXPECT_TRUE(files().list_valid);
    EXPECT_EQ(names(), (std::vector<std::string>{".", "..", "PAL.KCF", "SUB"}));
    EXPECT_EQ(files().selected_row, 0);
    EXPECT_EQ(machine_->bracket_violations(), 0u);
}

TEST_F(WindowTest, TheListAreaShowsTheDiskIconUntilTheListIsRead) {
    write("PAL.KCF", 16);
    start();
    open();
    kolva::files_event(kolva::files_context(*app_),
                       zet::expose_event(files().files_window, 0, 0, 180, 240));
    int16_t wx = 0, wy = 0;
    zet::ZetGetGeometry(app_->zet, files().files_window, &wx, &wy, nullptr, nullptr);
    const int16_t face = app_->display.colors.window_color_index;
    // The icon lies in the middle of the list area (2, 68, 112, 168); the rest is the face.
    auto count_not_face = [&](int x0, int y0, int x1, int y1) {
        // Counts the pixels that differ from the window's face colour; x1 and y1 are exclusive.
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += pixel(wx + x, wy + y) != face;
        return n;
    };
    // The box is the middle 32 by 32 pixels of the 112 by 168 area: 56 - 16 = 40 across and 84 -
    // 16 = 68 down. The low limit of 20 leaves the icon's shape free.
    EXPECT_GT(count_not_face(2 + 40, 68 + 68, 2 + 72, 68 + 100), 20);
    EXPECT_EQ(count_not_face(2, 68, 114, 68 + 40), 0);
    EXPECT_EQ(count_not_face(2, 68 + 130, 114, 68 + 168), 0);
    kolva::files_idle(kolva::files_context(*app_));
    // These four lines span the border of rows 5 and 6, which begin at 70 and 84 within the area.
    // The list fills rows 0 to 2, so the icon must have been painted over here.
    EXPECT_EQ(count_not_face(2 + 40, 68 + 82, 2 + 72, 68 + 86), 0);  // an empty row now
    EXPECT_EQ(machine_->bracket_violations(), 0u);
}

TEST_F(WindowTest, AWorkingDirectoryTooLongForTheFieldIsShownAsTheDrive) {
    // Each step adds 24 characters, a separator and 23 letters, until the path has at least 90.
    fs::path deep = root_;
    while (deep.string().size() < 90) deep /= "a_rather_long_directory";
    fs::create_directories(deep);
    std::ofstream(deep / "DEEP.KCF") << "x";
    fs::current_path(deep);
    start();
    open();
    // A drive without a path stands for its working directory, so the deep directory is still the
    // one listed below.
    EXPECT_STREQ(files().listing.current_dir, "A:");
    kolva::files_idle(kolva::files_context(*app_));
    EXPECT_EQ(names(), (std::vector<std::string>{".", "..", "DEEP.KCF"}));
}

TEST_F(WindowTest, HeldArrowsScrollUntilTheLastRowIsShown) {
    // Two-digit numbers keep the sorted order equal to the numeric one. With the two dot entries
    // the list has 20 entries.
    for (int i = 0; i < 18; ++i) write("P" + std::to_string(10 + i) + ".KCF", 1);
    start();
    open_and_read();
    ASSERT_EQ(files().listing.file_count, 20);
    press(118, 225);  // down arrow
    EXPECT_EQ(files().scroll_dir, 1);
    EXPECT_TRUE(files().down_pressed);
    int scrolled = 0;
    // Twelve rows are visible, so the last top row is 20 - 12 = 8. The turns after that return 0,
    // which keeps the sum at 8 although 30 turns are run; the press itself does not scroll.
    for (int turn = 0; turn < 30; ++turn)
        scrolled += kolva::files_idle(kolva::files_context(*app_));
    EXPECT_EQ(files().top_row, 8);  // entry 8 in the first row, entry 19 in the last
    EXPECT_EQ(scrolled, 8);
    release(118, 225);
    EXPECT_EQ(files().scroll_dir, 0);
    EXPECT_FALSE(files().down_pressed);
    press(118, 70);  // up arrow
    // Three turns with the up arrow held take the top row from 8 to 5.
    for (int turn = 0; turn < 3; ++turn) kolva::files_idle(kolva::files_context(*app_));
    release(118, 70);
    EXPECT_EQ(files().top_row, 5);
    EXPECT_EQ(machine_->bracket_violations(), 0u);
}

// Five entries leave seven of the twelve rows empty. The limit 5 - 12 would be negative, so the
// top row must stay at 0 however long the arrow is held.
TEST_F(WindowTest, AShortListDoesNotScroll) {
    for (int i = 0; i < 3; ++i) write("P" + std::to_string(i) + ".KCF", 1);
    start();
    open_and_read();
    ASSERT_EQ(files().listing.file_count, 5);
    press(118, 225);
    for (int turn = 0; turn < 5; ++turn)
        EXPECT_EQ(kolva::files_idle(kolva::files_context(*app_)), 0);
    EXPECT_EQ(files().top_row, 0);
}

TEST_F(WindowTest, DraggingTheThumbToTheBottomShowsTheLastEntries) {
    for (int i = 0; i < 398; ++i) write("P" + std::to_string(1000 + i) + ".KCF", 1);
    start();
    open_and_read();
    ASSERT_EQ(files().listing.file_count, 400);
    // A reference into the live layout, so the checks below see the thumb where each motion has
    // put it.
    const kolva::Rect& thumb = files().files_layout[kolva::scroll_thumb];
    // In proportion the thumb would be 12 * 138 / 400 = 4 pixels high; 10 is the minimum. That
    // leaves 138 - 10 = 128 pixels of travel.
    EXPECT_EQ(thumb.height, 10);
    // The thumb is gripped 2 pixels below its top. This offset is kept during the drag, hence the
    // 83 + 2 in the motions below.
    press(120, int16_t(thumb.y + 2));
    motion(120, 300);
    EXPECT_EQ(files().top_row, 388);  // entries 388 to 399 are shown
    EXPECT_EQ(thumb.y, 83 + 128);
    motion(120, 0);
    EXPECT_EQ(files().top_row, 0);
    motion(120, int16_t(83 + 2 + 64));
    EXPECT_EQ(files().top_row, 194);  // half-way: 64 of 128 pixels
    // Around the ends of the 128 pixels of travel; the pointer is 2 below the thumb's top.
    const struct {
        int16_t travelled, top;
    } steps[] = {{1, 3}, {0, 0}, {-1, 0}, {127, 384}, {128, 388}, {129, 388}};
    // The top row is travelled * 388 / 128, rounded down: 1 gives 3 and 127 gives 384, where
    // rounding to the nearest would give 385. Positions -1 and 129 are held at the ends.
    for (const auto& step : steps) {
        motion(120, int16_t(83 + 2 + step.travelled));
        EXPECT_EQ(files().top_row, step.top) << step.travelled;
    }
    // Motion events are asked for while the thumb is held and given up again at the release, so
    // the whole mask is compared both times.
    const uint16_t window_mask = zet::ButtonPressMask | zet::ButtonReleaseMask | zet::ExposureMask;
    EXPECT_EQ(app_->zet.window(files().files_window)->event_mask,
              window_mask | zet::ButtonMotionMask);
    release(120, 150);
    EXPECT_EQ(app_->zet.window(files().files_window)->event_mask, window_mask);
    EXPECT_EQ(machine_->bracket_violations(), 0u);
}

TEST_F(WindowTest, AMovedThumbLeavesTheTrackBehindIt) {
    for (int i = 0; i < 28; ++i) write("P" + std::to_string(10 + i) + ".KCF", 1);
    start();
    open_and_read();
    ASSERT_EQ(files().listing.file_count, 30);  // a thumb of 55 rows, 83 rows of travel
    int16_t wx = 0, wy = 0;
    zet::ZetGetGeometry(app_->zet, files().files_window, &wx, &wy, nullptr, nullptr);
    const kolva::Rect& thumb = files().files_layout[kolva::scroll_thumb];
    auto middle_of_thumb = [&](int y) { return pixel(wx + 120, wy + y); };
    // Sampled before the drag, while the thumb covers y 83 to 137, as the colour to find again at
    // its new place.
    const int thumb_face = middle_of_thumb(thumb.y + thumb.height / 2);
    press(120, int16_t(thumb.y + 2));
    motion(120, int16_t(83 + 2 + 83));  // to the bottom
    release(120, 200);
    ASSERT_EQ(files().top_row, 18);
    EXPECT_EQ(thumb.y, 166);
    EXPECT_EQ(middle_of_thumb(100), app_->display.colors.window_color2_index);  // the track
    EXPECT_EQ(middle_of_thumb(190), thumb_face);
}

// The height is 12 * 138 / count, between 10 and 138, so 30 entries give 55. The position is 83
// plus the share of the free travel: 13 entries give a height of 127 and 11 pixels of travel, and
// top row 1 of 1 puts the thumb at 94. Up to 12 entries, an empty list included, fill the whole
// track.
TEST(ThumbGeometry, FollowsTheListLengthAndTheTopRow) {
    struct Case {
        int16_t count, top, y, height;
    } cases[] = {{0, 0, 83, 138},  {12, 0, 83, 138},      {30, 0, 83, 55}, {30, 18, 166, 55},
                 {165, 0, 83, 10}, {1024, 1012, 211, 10}, {13, 1, 94, 127}};
    machine::Machine m;
    machine::FarPtr block{};
    for (const Case& c : cases) {
        // A new selector for each case keeps one case's thumb from passing as the result of the
        // next.
        kolva::FileSelector f{m, block};
        f.listing.file_count = c.count;
        f.top_row = c.top;
        kolva::update_thumb(f);
        EXPECT_EQ(f.files_layout[kolva::scroll_thumb].y, c.y) << c.count << " " << c.top;
        EXPECT_EQ(f.files_layout[kolva::scroll_thumb].height, c.height) << c.count;
    }
}

TEST_F(WindowTest, ClickingARowSelectsItsEntryAndPicksAFile) {
    for (int i = 0; i < 12; ++i) write("P" + std::to_string(10 + i) + ".KCF", 1);
    start();
    open_and_read();
    // Set by hand, one beyond the 14 - 12 = 2 that scrolling could reach. A click must neither
    // correct nor scroll it.
    files().top_row = 3;
    click(20, int16_t(68 + 5 * 14 + 3));  // the sixth row
    // Row 5 of a list that starts at entry 3 is entry 8, which is P16.KCF after the two dot
    // entries.
    EXPECT_EQ(files().selected_row, 8);
    EXPECT_STREQ(files().file_name, names()[8].c_str());
    EXPECT_EQ(files().top_row, 3);
}

TEST_F(WindowTest, AnEmptyRowBelowTheListActsOnTheSelectedEntryAgain) {
    write("A.KCF", 1);
    fs::create_directory(root_ / "B");
    write("C.KCF", 1);
    start();
    open_and_read();
    click(20, 68 + 2 * 14 + 3);  // entry 2, A.KCF
    ASSERT_STREQ(files().file_name, "A.KCF");
    // A different name is put in so that a click that does nothing cannot pass for one that picks
    // A.KCF again.
    std::strcpy(files().file_name, "OTHER");
    click(20, 68 + 10 * 14 + 3);  // below the last entry
    EXPECT_EQ(files().selected_row, 2);
    EXPECT_STREQ(files().file_name, "A.KCF");
    std::strcpy(files().file_name, "OTHER");
    // The edge case: row 5 is index 5 in a list of 5 entries, so a limit that is off by one would
    // take it for an entry.
    click(20, 68 + 5 * 14 + 3);  // the first empty row, just below entry 4
    EXPECT_EQ(files().selected_row, 2);
    EXPECT_STREQ(files().file_name, "A.KCF");
    click(20, 68 + 3 * 14 + 3);  // entry 3, the directory B
    // The entry is joined with a slash, so the host's path splitting finds "B" even though the
    // part before it may contain backslashes.
    EXPECT_EQ(fs::path(files().listing.current_dir).filename(), "B");
}

// Entering adds "/SUB" to the directory text and ".." must take exactly that off again. Both steps
// read the new directory at once, without waiting for an idle step, and select row 0.
TEST_F(WindowTest, EnteringASubdirectoryAndGoingUpByDotDot) {
    fs::create_directory(root_ / "SUB");
    write("SUB/INNER.KCF", 1);
    write("TOP.KCF", 1);
    start();
    open_and_read();
    std::string top = files().listing.current_dir;
    click(20, 68 + 2 * 14 + 3);  // SUB
    EXPECT_EQ(std::string(files().listing.current_dir), top + "/SUB");
    EXPECT_EQ(names(), (std::vector<std::string>{".", "..", "INNER.KCF"}));
    EXPECT_EQ(files().selected_row, 0);
    click(20, 68 + 1 * 14 + 3);  // ..
    EXPECT_EQ(std::string(files().listing.current_dir), top);
    EXPECT_EQ(names(), (std::vector<std::string>{".", "..", "SUB", "TOP.KCF"}));
}

TEST_F(WindowTest, DotReadsTheDirectoryAgain) {
    write("A.KCF", 1);
    start();
    open_and_read();
    ASSERT_EQ(names(), (std::vector<std::string>{".", "..", "A.KCF"}));
    std::string dir = files().listing.current_dir;
    // Written after the list was read, this file stays unseen until something reads the directory
    // again.
    write("B.KCF", 1);
    click(20, 68 + 2 * 14 + 3);  // A.KCF: picked, the list stays
    EXPECT_EQ(files().listing.file_count, 3);
    click(20, 68 + 3);  // "."
    EXPECT_EQ(names(), (std::vector<std::string>{".", "..", "A.KCF", "B.KCF"}));
    EXPECT_EQ(files().selected_row, 0);
    // "." must not be added to the path; the text stays the same however often it is clicked.
    EXPECT_EQ(std::string(files().listing.current_dir), dir);
}

TEST_F(WindowTest, LowerAndStatRedrawTheRows) {
    write("PAL.KCF", 512);
    start();
    open_and_read();
    int16_t wx = 0, wy = 0;
    zet::ZetGetGeometry(app_->zet, files().files_window, &wx, &wy, nullptr, nullptr);
    // Gathers the 112 by 14 pixels of row 2, the first one after the dot entries.
    auto row = [&] {  // the row of PAL.KCF as shown
        std::vector<int> pixels;
        for (int y = 68 + 2 * 14; y < 68 + 3 * 14; ++y)
            for (int x = 2; x < 114; ++x) pixels.push_back(pixel(wx + x, wy + y));
        return pixels;
    };
    // The row is captured anew before each click. Stat starts off, so its click adds the size;
    // Lower starts on, so its click brings back the capitals.
    for (int16_t toggle_y : {146, 130}) {  // Stat, then Lower
        SCOPED_TRACE(toggle_y);
        std::vector<int> before = row();
        click(150, toggle_y);
        EXPECT_NE(row(), before);
    }
}

TEST_F(WindowTest, LowerAndStatRedrawWhileSortAndMaskReadAgain) {
    for (int i = 0; i < 14; ++i) write("P" + std::to_string(10 + i) + ".KCF", 1);
    start();
    open_and_read();
    files().top_row = 2;
    // Serves as a probe: the count stays at 16 while a toggle merely redraws and becomes 17 once
    // the directory is read again.
    write("NEW.KCF", 1);
    click(150, 130);  // Lower
    EXPECT_FALSE(app_->settings.files_lower);
    click(150, 146);  // Stat
    EXPECT_TRUE(app_->settings.files_stat);
    EXPECT_EQ(files().listing.file_count, 16);  // not read again
    EXPECT_EQ(files().top_row, 2);
    click(150, 114);  // Sort
    EXPECT_FALSE(app_->settings.files_sort);
    EXPECT_EQ(files().listing.file_count, 17);
    // Reading again returns to the top of the list, unlike the two toggles before.
    EXPECT_EQ(files().top_row, 0);
    // A name that the mask hides, so the count rises to 18 when Mask is switched off.
    write("README.TXT", 1);
    click(150, 162);  // Mask
    EXPECT_FALSE(app_->settings.files_mask);
    EXPECT_EQ(files().listing.file_count, 18);
    EXPECT_EQ(machine_->bracket_violations(), 0u);
}

TEST_F(WindowTest, StatShowsSizesDirectoriesAndUnreadableEntries) {
    write("PAL.KCF", 512);
    fs::create_directory(root_ / "SUB");
    // The link has no target, so asking for its status fails and the row shows "?" in place of a
    // size.
    fs::create_symlink(root_ / "nowhere", root_ / "BROKEN");
    start();
    app_->settings.files_stat = 1;
    app_->settings.files_lower = 0;
    open_and_read();
    ASSERT_EQ(names(), (std::vector<std::string>{".", "..", "BROKEN", "PAL.KCF", "SUB"}));
    struct Row {
        int16_t entry;
        const char* name;
        const char* info;
    } rows[] = {{2, "BROKEN", "?"}, {3, "PAL.KCF", "512"}, {0, "./", nullptr}};
    // The size of "." depends on the host, so its null info skips that comparison.
    for (const Row& r : rows) {
        kolva::RowText text = kolva::file_row_text(kolva::files_context(*app_), r.entry);
        EXPECT_STREQ(text.name, r.name);
        if (r.info) {
            EXPECT_STREQ(text.info, r.info);
        }
    }
    kolva::RowText sub = kolva::file_row_text(kolva::files_context(*app_), 4);
    EXPECT_STREQ(sub.name, "SUB/");
    // The status is asked once: what the entry holds is shown from then on.
    kolva::FileEntry& pal = files().listing.file_list()[3];
    // The loop above has already fetched this entry's status as 512. Had it not, the call below
    // would fetch it and replace the 77.
    pal.size = 77;
    EXPECT_STREQ(kolva::file_row_text(kolva::files_context(*app_), 3).info, "77");
    app_->settings.files_lower = 1;
    // Lowering is applied when the row's text is made, so the stored name keeps its capitals and
    // nothing is read again.
    EXPECT_STREQ(kolva::file_row_text(kolva::files_context(*app_), 3).name, "pal.kcf");
}

// The selector's drawing against the same widgets drawn by hand at the places they belong.
class SelectorLookTest : public WindowTest {
  protected:
    // The screen pixels of a rectangle of the selector window.
    std::vector<int> area(const kolva::Rect& r) {
        int16_t wx = 0, wy = 0;
        zet::ZetGetGeometry(app_->zet, files().files_window, &wx, &wy, nullptr, nullptr);
        std::vector<int> pixels;
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x) pixels.push_back(pixel(wx + x, wy + y));
        return pixels;
    }
    // Paints over the selector's own drawing in the same window. The caller must therefore take
    // area() first and call expose() before it looks at the selector again.
    template <typename Draw>
    std::vector<int> drawn_by_hand(const kolva::Rect& r, Draw draw) {
        app_->display.draw_begin();
        draw(kolva::app_labels(*app_), files().files_window);
        app_->display.draw_end();
        return area(r);
    }
    void expose() {
        kolva::files_event(kolva::files_context(*app_),
                           zet::expose_event(files().files_window, 0, 0, 180, 240));
    }
    // A lower-case text just wider than `width`: it fits two pixels more, but not `width`. It
    // ends with wide letters, so that the one cut off would show inside the field.
    std::string just_wider_than(int16_t width) {
        // Tries mixes of 'l' and 'w' of at most 78 characters and returns the first whose width
        // lies above the given one by 1 or 2 pixels.
        for (std::size_t wide = 1; wide < 40; ++wide)
            for (std::size_t narrow = 0; narrow < 79 - wide; ++narrow) {
                std::string text = std::string(narrow, 'l') + std::string(wide, 'w');
                int16_t w = app_->display.text_width(pc98::text_font, text.c_str());
                if (w > width && w <= width + 2) return text;
            }
        // A fatal ASSERT cannot be used in a function that returns a value, so the failure is
        // recorded and an empty text returned.
        ADD_FAILURE() << "no text just wider than " << width;
        return "";
    }
};

TEST_F(SelectorLookTest, TheFieldsShowTheirTextsLoweredAndCutToTheField) {
    start();
    const std::string long_name = "Colours/" + std::string(60, 'W') + ".KCF";
    open_and_read();
    const std::string tight = just_wider_than(174);  // one pixel past the inner width
    struct Field {
        kolva::FilesWidget widget;
        std::string text;   // of the selector
        std::string shown;  // before cutting to the field's inner width
    } fields[] = {
        {kolva::directory_field, "A:\\DATA\\SOME\\RATHER\\LONG\\DIRECTORY\\NAME\\HERE",
         "a:\\data\\some\\rather\\long\\directory\\name\\here"},
        {kolva::directory_field, tight, tight},
        {kolva::file_name_field, "PAL.KCF", "pal.kcf"},
        {kolva::color_file_field, long_name, long_name},  // never lowered
        {kolva::color_file_field, tight, tight},
    };
    // Declared outside the loop because the option holds just a pointer to its characters, which
    // must stay valid while the window is drawn.
    std::string color_file;
    for (const Field& f : fields) {
        SCOPED_TRACE(f.text);
        if (f.widget == kolva::directory_field)
            std::strcpy(files().listing.current_dir, f.text.c_str());
        if (f.widget == kolva::file_name_field) std::strcpy(files().file_name, f.text.c_str());
        if (f.widget == kolva::color_file_field) {
            color_file = f.text;
            app_->options.color_file = color_file.c_str();
        }
        expose();
        const kolva::Rect r = files().files_layout[f.widget];
        std::vector<int> drawn = area(r);
        char text[kolva::path_size];
        std::strcpy(text, f.shown.c_str());
        // fit_text() shortens the text in place, hence the writable copy, and returns 1 if it had
        // to cut. Of these texts only the short file name fits uncut.
        EXPECT_EQ(kolva::fit_text(app_->display, text, int16_t(r.width - 2)),
                  f.widget == kolva::file_name_field ? 0 : 1);
        EXPECT_EQ(drawn, drawn_by_hand(r, [&](const kolva::LabelContext& c, zet::ZetWindow w) {
                      kolva::text_button(c, w, r, text, false);
                  }));
    }
}

// Row 3 lies past the last entry and must be plain face; row 0 is the selected one and has the
// darker or lighter second face.
TEST_F(SelectorLookTest, ARowShowsItsNameAtTheLeftAndItsSizeEndingAtColumn113) {
    write("PAL.KCF", 512);
    start();
    app_->settings.files_stat = 1;
    open_and_read();
    ASSERT_EQ(names(), (std::vector<std::string>{".", "..", "PAL.KCF"}));
    struct Row {
        int row;
        const char* name;
        const char* info;
        bool selected;
    } rows[] = {{2, "pal.kcf", "512", false}, {3, "", "", false}, {0, "./", nullptr, true}};
    expose();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.row);
        const kolva::Rect r{2, int16_t(68 + 14 * row.row), 112, 14};
        std::vector<int> drawn = area(r);
        // The size of "." is not known beforehand, so it is taken from the selector's own text;
        // what is checked is where and how it is drawn.
        std::string info =
            row.info ? row.info : kolva::file_row_text(kolva::files_context(*app_), 0).info;
        EXPECT_EQ(drawn, drawn_by_hand(r, [&](const kolva::LabelContext& c, zet::ZetWindow w) {
                      zet::ZetFillBox(app_->zet, w, row.selected ? c.face2_gc : c.face_gc, r.x, r.y,
                                      r.width, r.height);
                      kolva::shadow_text(c, w, 2, r.y, row.name, false);
                      int16_t tw = app_->display.text_width(pc98::text_font, info.c_str());
                      // The text ends at column 113, the last of the 112 columns that start at 2:
                      // a width of 24 starts it at 89.
                      kolva::shadow_text(c, w, int16_t(113 - tw), r.y, info.c_str(), false);
                  }));
        expose();
    }
}

TEST_F(WindowTest, CloseLeavesTheStateForTheNextOpening) {
    for (int i = 0; i < 14; ++i) write("P" + std::to_string(10 + i) + ".KCF", 1);
    start();
    open_and_read();
    files().top_row = 2;
    click(20, 68 + 3 * 14 + 3);
    // The event handler reports Close by returning 1 and leaves the closing to its caller, so
    // files_close() is called by hand.
    EXPECT_EQ(press(150, 228), 1);  // Close
    kolva::files_close(kolva::files_context(*app_));
    EXPECT_EQ(files().files_window, 0);
    EXPECT_EQ(kolva::files_idle(kolva::files_context(*app_)), 0);  // nothing while closed
    open();
    // No idle step has run since the window was opened again, so the list and the scroll position
    // are the ones kept from before. Entry 5 is the clicked row 3 plus the top row 2.
    EXPECT_TRUE(files().list_valid);
    EXPECT_EQ(files().selected_row, 5);
    EXPECT_EQ(files().top_row, 2);
    EXPECT_EQ(files().listing.file_count, 16);
}

TEST_F(WindowTest, TogglesAreDrawnPressedWhileTheirOptionIsOn) {
    write("A.KCF", 1);
    write("B.KCF", 1);
    start();
    open_and_read();
    kolva::files_event(kolva::files_context(*app_),
                       zet::expose_event(files().files_window, 0, 0, 180, 240));
    int16_t wx = 0, wy = 0;
    zet::ZetGetGeometry(app_->zet, files().files_window, &wx, &wy, nullptr, nullptr);
    const pc98::UiColors colors = app_->display.colors;
    // The face just inside the right edge of a button, clear of its label.
    auto face = [&](kolva::FilesWidget widget) {
        const kolva::Rect& r = files().files_layout[widget];
        return pixel(wx + r.x + r.width - 2, wy + r.y + r.height / 2);
    };
    // A pressed button and a selected row share the second window colour.
    auto look = [&](bool on) {
        return on ? colors.window_color2_index : colors.window_color_index;
    };
    struct Toggle {
        kolva::FilesWidget widget;
        // The state is read through a function, so the same loop can see it before and after the
        // click, whatever type the option has.
        std::function<bool()> on;
    } toggles[] = {
        {kolva::sort_toggle, [&] { return app_->settings.files_sort != 0; }},
        {kolva::lower_toggle, [&] { return app_->settings.files_lower != 0; }},
        {kolva::stat_toggle, [&] { return app_->settings.files_stat != 0; }},
        {kolva::mask_toggle, [&] { return app_->settings.files_mask != 0; }},
        {kolva::kissgs_toggle, [&] { return app_->palette_files.kissgs_mode; }},
    };
    for (const Toggle& t : toggles) {
        SCOPED_TRACE(t.widget);
        // The state to start from is not assumed: each toggle must look as its option says, then
        // change both option and look with one click.
        bool before = t.on();
        EXPECT_EQ(face(t.widget), look(before));
        const kolva::Rect& r = files().files_layout[t.widget];
        click(int16_t(r.x + 2), int16_t(r.y + 2));
        EXPECT_NE(t.on(), before);
        EXPECT_EQ(face(t.widget), look(!before));
    }
    for (kolva::FilesWidget never :
         {kolva::close_button, kolva::load1_button, kolva::loadall_button, kolva::saveall_button}) {
        EXPECT_EQ(face(never), look(false)) << never;
    }
    // The selected row is highlighted, the others are not.
    auto row_face = [&](int row) { return pixel(wx + 100, wy + 68 + 14 * row + 12); };
    EXPECT_EQ(row_face(0), look(true));
    EXPECT_EQ(row_face(1), look(false));
    click(20, 68 + 2 * 14 + 3);
    EXPECT_EQ(row_face(0), look(false));
    EXPECT_EQ(row_face(2), look(true));
    // With the list scrolled, the entry selected keeps the highlight in the row it lies in.
    files().top_row = 1;
    // Changing top_row draws nothing by itself. Entry 2 now lies in row 2 - 1 = 1, so the
    // highlight must follow the entry and not stay on the screen row.
    kolva::draw_file_rows(kolva::files_context(*app_));
    EXPECT_EQ(row_face(1), look(true));
    EXPECT_EQ(row_face(2), look(false));
    EXPECT_EQ(machine_->bracket_violations(), 0u);
}

TEST_F(WindowTest, OnlyTheLeftButtonActs) {
    start();
    open_and_read();
    const uint8_t sort = app_->settings.files_sort;
    EXPECT_EQ(send(zet::ButtonPress, 2, 150, 228), 0);  // the right button on Close
    EXPECT_EQ(send(zet::ButtonPress, 2, 150, 114), 0);  // and on Sort
    EXPECT_EQ(app_->settings.files_sort, sort);
    press(118, 225);  // the left button on the down arrow
    // Sent while the left button still holds the arrow. Scrolling must go on until the left button
    // itself is released.
    send(zet::ButtonRelease, 2, 118, 225);
    EXPECT_EQ(files().scroll_dir, 1) << "a release of the right button ends nothing";
    release(118, 225);
    EXPECT_EQ(files().scroll_dir, 0);
}

TEST_F(WindowTest, AMovedWindowKeepsItsPosition) {
    start();
    open();
    // The position is taken from the event, so reporting the move is enough to have it stored in
    // the settings.
    kolva::files_event(kolva::files_context(*app_),
                       zet::configure_event(files().files_window, 300, 120));
    EXPECT_EQ(app_->settings.files_pos, (kolva::ScreenPos{300, 120}));
}

}  // namespace
