/*
 * Runs the line editor and the framed field editor on a simulated machine whose keys and mouse
 * come from a script, then checks the key that ended the editing, the text left in the buffer and,
 * in some tests, the pixels drawn. The fixture builds the machine, the display, the window system
 * and one window for each script. The line editor draws straight on the display, while the field
 * editor works in a rectangle of that window. The two helpers that insert and delete a character
 * are tested on plain arrays, without a machine.
 */
#include "kolva/files/text_field.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kolva/files/file_selector.h"
#include "machine/host/machine.h"
#include "pc98/display.h"
#include "scratch_dir.h"
#include "zet/zet.h"

namespace {

// The file selector's name field, where the editor edits text in a frame.
constexpr kolva::Rect name_field = kolva::initial_files_layout[kolva::file_name_field];

// A machine driven by an input script, with the window system started and one window.
class TextFieldTest : public ::testing::Test {
  protected:
    // Each object is built on the one before it, so the order matters. Stopping first lets one
    // test start several times, each time with a fresh machine and script.
    void start(const std::string& script) {
        stop();
        machine::Config config;
        config.input_script = scratch_.write("script.txt", script);
        machine_ = std::make_unique<machine::Machine>(config);
        display_ = std::make_unique<pc98::Display>(*machine_);
        zet_ = std::make_unique<zet::Zet>(*display_);
        display_->pointer_reset();
        zet_display_ = zet::ZetOpen(*zet_, nullptr);
        window_ = zet::ZetOpenWindow(*zet_, 0, 100, 50, 180, 240, 1);
        ASSERT_GT(window_, 0);
    }
    // Takes things down in the reverse order, closing the window system while its display and
    // machine still exist. The check for null lets this run before the first start and again after
    // an earlier stop.
    void stop() {
        if (zet_) zet::ZetClose(*zet_, zet_display_);
        zet_.reset();
        display_.reset();
        machine_.reset();
    }
    void TearDown() override { stop(); }
    // The colour number at a screen position, put together from video memory itself, so the tests
    // see what was really drawn.
    int pixel(int x, int y) {
        return machine::pixel_index(
            [&](int plane, uint16_t offset) { return machine_->vram_read(plane, offset); }, x, y);
    }

    test_support::ScratchDir scratch_{"text_field_test"};
    std::unique_ptr<machine::Machine> machine_;
    std::unique_ptr<pc98::Display> display_;
    std::unique_ptr<zet::Zet> zet_;
    zet::ZetDisplay* zet_display_ = nullptr;
    zet::ZetWindow window_ = 0;
};

// One scripted edit. `limit` is the size of the buffer, of which the text may use limit - 2
// characters; `key` is the code the editor returns, such as 13 for Enter or 27 for Escape;
// `result` is the text expected in the buffer afterwards.
struct EditCase {
    const char* name;
    const char* text;
    std::size_t limit;
    const char* script;
    int key;
    const char* result;
};

// Test names may hold only letters, digits and underscores, so "ctrl keys" becomes "ctrl_keys".
std::string case_name(const ::testing::TestParamInfo<EditCase>& p) {
    std::string name = p.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

class EditLineTest : public TextFieldTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditLineTest, EditsByKeys) {
    const EditCase& c = GetParam();
    start(c.script);
    char text[1025];
    std::strcpy(text, c.text);
    // The width of 2000 is far more than these texts need, so only the limit can stop the typing.
    EXPECT_EQ(kolva::edit_line(*display_, 8, 51, 2000, text, c.limit), c.key);
    EXPECT_STREQ(text, c.result);
}

// The cursor starts behind the text. In "delete", two steps left put it between C and D of ABCDE;
// backspace takes C, delete takes D, and ABE is left. "ctrl keys" does the same with control
// codes, then steps right past E before typing X. The limits show as 14 - 2 = 12 and 80 - 2 = 78
// characters.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditLineTest,
    ::testing::Values(
        EditCase{"typing", "", 80, "type Pal.kcf\nkey enter\n", 13, "Pal.kcf"},
        EditCase{"backspace", "ABCDE", 80, "key left\nkey left\nkey bs\nkey enter\n", 13, "ABDE"},
        EditCase{"delete", "ABCDE", 80, "key left\nkey left\nkey bs\nkey del\nkey enter\n", 13,
                 "ABE"},
        EditCase{"ctrl keys", "ABCDE", 80,
                 "key ctrl-b\nkey ctrl-b\nkey ctrl-h\nkey ctrl-d\nkey ctrl-f\nkey X\nkey 10\n", 10,
                 "ABEX"},
        EditCase{"insert in the middle", "AD", 80, "key left\ntype BC\nkey enter\n", 13, "ABCD"},
        EditCase{"at the edges", "AB", 80,
                 "key del\nkey right\nkey left\nkey left\nkey left\nkey bs\nkey Z\nkey enter\n", 13,
                 "ZAB"},
        EditCase{"ignored codes", "A", 80,
                 "key 127\nkey 200\nkey ctrl-a\nkey ctrl-z\nkey 255\nkey enter\n", 13, "A"},
        EditCase{"escape ends", "A", 80, "type BC\nkey esc\n", 27, "ABC"},
        EditCase{"file name limit", "", 14, "type ABCDEFGHIJKLMNOP\nkey enter\n", 13,
                 "ABCDEFGHIJKL"},
        EditCase{"path limit", "", 80,
                 "type 0123456789012345678901234567890123456789\n"
                 "type 0123456789012345678901234567890123456789\nkey enter\n",
                 13,
                 "0123456789012345678901234567890123456789"
                 "01234567890123456789012345678901234567"}),
    case_name);

TEST_F(TextFieldTest, TheWidthOfTheFieldStopsTheText) {
    start("type WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW\nkey enter\n");
    char text[80] = "";
    EXPECT_EQ(kolva::edit_line(*display_, 101, 51, 118, text, 80), 13);
    // The cursor mark counts towards the width, so the text is measured with it: what was accepted
    // is narrower than the field, and one more W would not be.
    std::string shown = std::string(text) + kolva::cursor_mark;
    EXPECT_LT(display_->text_width(pc98::text_font, shown.c_str()), 118);
    std::string one_more = std::string(text) + "W" + kolva::cursor_mark;
    EXPECT_GE(display_->text_width(pc98::text_font, one_more.c_str()), 118);
}

TEST_F(TextFieldTest, ACharacterFitsOnlyWhenTheTextWithTheCursorIsNarrowerThanTheField) {
    for (int more : {0, 1}) {
        SCOPED_TRACE(more);
        // At 0 the field is exactly as wide as "AB" with the cursor, so B is refused and only A
        // stays; one pixel more lets B in.
        start("type AB\nkey enter\n");
        std::string shown = std::string("AB") + kolva::cursor_mark;
        int16_t width = int16_t(display_->text_width(pc98::text_font, shown.c_str()) + more);
        char text[80] = "";
        EXPECT_EQ(kolva::edit_line(*display_, 8, 51, width, text, sizeof text), 13);
        EXPECT_STREQ(text, more ? "AB" : "A");
    }
}

class EditFieldTest : public TextFieldTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditFieldTest, EndsWithTheTextItWritesBack) {
    const EditCase& c = GetParam();
    start(c.script);
    std::vector<char> text(c.limit);  // exactly the limit, so that a write past it shows
    std::strcpy(text.data(), c.text);
    // The right button ends the editing with the same code as Escape, 27. In both cases the
    // backspace and XY were already typed, yet the caller's buffer must still hold the old text.
    // In the last case the waiting Q is taken although the button is down, and editing goes on
    // until Enter.
    EXPECT_EQ(kolva::edit_field(*zet_, window_, name_field, text.data(), c.limit), c.key);
    EXPECT_STREQ(text.data(), c.result);
}

// Escape and the right button leave the text as it was; Enter writes the edited text back.
INSTANTIATE_TEST_SUITE_P(
    Endings, EditFieldTest,
    ::testing::Values(EditCase{"escape", "PAL.KCF", 14, "key bs\ntype XY\nkey esc\n", 27,
                               "PAL.KCF"},
                      EditCase{"right button", "PAL.KCF", 14,
                               "key bs\ntype XY\npress right\nrelease right\n", 27, "PAL.KCF"},
                      EditCase{"enter", "PIC.KCF", 14,
                               "key bs\nkey bs\nkey bs\ntype MAG\nkey enter\n", 13, "PIC.MAG"},
                      EditCase{"a key wins over the right button", "", 14,
                               "press right\nkey Q\nrelease right\nkey enter\n", 13, "Q"}),
    case_name);

TEST_F(TextFieldTest, EnterWithoutChangesWritesBackTheShownText) {
    start("key enter\n");
    char text[80] = "A:\\A\\RATHER\\LONG\\DIRECTORY\\NAME\\THAT\\IS\\WIDER\\THAN\\THE\\FIELD";
    std::string before = text;
    // The text is cut to what the field can show before the first key is read, and Enter writes
    // that cut text back. A caller's long path thus gets shorter even if nothing was typed; what
    // is left is the beginning of the old one.
    EXPECT_EQ(kolva::edit_field(*zet_, window_, name_field, text, sizeof text), 13);
    EXPECT_LT(std::strlen(text), before.size());
    EXPECT_EQ(before.compare(0, std::strlen(text), text), 0);
    EXPECT_LE(display_->text_width(pc98::text_font, text), 118);
}

TEST_F(TextFieldTest, TheTextIsCutToTheInnerWidthOfTheField) {
    start("key enter\n");
    char text[14] = "ABCDEFG";
    // The whole text would fit the field's outer width, but not its inner width.
    int16_t width = int16_t(display_->text_width(pc98::text_font, text) + 1);
    // The frame takes a column on each side, so a field one pixel wider than the text has one
    // pixel too few inside, and the G is dropped.
    EXPECT_EQ(
        kolva::edit_field(*zet_, window_, {name_field.x, name_field.y, width, name_field.height},
                          text, sizeof text),
        13);
    EXPECT_STREQ(text, "ABCDEF");
}

TEST_F(TextFieldTest, TheEditorDrawsInsideTheFieldsFrame) {
    start("key esc\n");
    int16_t wx = 0, wy = 0;
    zet::ZetGetGeometry(*zet_, window_, &wx, &wy, nullptr, nullptr);
    const kolva::Rect r = name_field;
    // A marker colour laid over the whole field first: a pixel that no longer has it was drawn by
    // the editor.
    constexpr int untouched = 5;
    display_->draw_begin();
    display_->fill_box(int16_t(wx + r.x), int16_t(wy + r.y), r.width, r.height, untouched);
    display_->draw_end();
    char text[14] = "PAL";
    kolva::edit_field(*zet_, window_, r, text, sizeof text);
    // Limits the check of the inner left column to the rows the text line covers, from 1 to the
    // text height plus 1.
    const int h = display_->text_height(pc98::text_font, "Hg") + 1;
    int left = 0, top = 0, inner_left = 0, inner_top = 0;
    // Counts the changed pixels in the frame's left column and top row, where there must be none,
    // and in the column and row just inside them, where there must be some.
    for (int y = 0; y < r.height; ++y) {
        left += pixel(wx + r.x, wy + r.y + y) != untouched;
        inner_left += y >= 1 && y <= h && pixel(wx + r.x + 1, wy + r.y + y) != untouched;
    }
    for (int x = 0; x < r.width; ++x) {
        top += pixel(wx + r.x + x, wy + r.y) != untouched;
        inner_top += x >= 1 && x < r.width - 1 && pixel(wx + r.x + x, wy + r.y + 1) != untouched;
    }
    EXPECT_EQ(left, 0);
    EXPECT_EQ(top, 0);
    EXPECT_GT(inner_left, 0);
    EXPECT_GT(inner_top, 0);
    EXPECT_EQ(pixel(wx + r.x + r.width - 1, wy + r.y + 5), untouched);  // the right edge
}

TEST_F(TextFieldTest, AnEmptyFieldShowsTheCursorInTheEditingColours) {
    start("key enter\n");
    char text[14] = "";
    // Enter ends the editing at once, but what the editor drew stays on the screen to be examined.
    kolva::edit_field(*zet_, window_, name_field, text, sizeof text);
    // Right of the cursor mark the inner area is filled with the exchanged face colour, and the
    // mark itself is drawn.
    int16_t wx = 0, wy = 0;
    zet::ZetGetGeometry(*zet_, window_, &wx, &wy, nullptr, nullptr);
    const pc98::UiColors& colors = display_->colors;
    const int inner_x = wx + name_field.x + 1, inner_y = wy + name_field.y + 1;
    EXPECT_EQ(pixel(inner_x + 100, inner_y + 5), colors.window_color2_index);
    // Counts the pixels in the first 8 by 13 that differ from the background, so the test needs
    // the mark to be visible but does not fix its shape.
    int marked = 0;
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 8; ++x)
            marked += pixel(inner_x + x, inner_y + y) != colors.window_color2_index;
    EXPECT_GT(marked, 0);
    EXPECT_EQ(colors.window_color_index, 7);  // the colours are back afterwards
}

TEST(InsertChar, RefusesWhenTheTextHasLimitMinusTwoCharacters) {
    char out[16];
    // Room is judged by the text before the insertion: three characters are refused at 5 - 2 = 3
    // and accepted at 6 - 2 = 4. The result goes to a buffer of its own, so the source may be a
    // literal.
    EXPECT_EQ(kolva::insert_char(out, "ABC", 5, 1, 'x'), 0);
    EXPECT_EQ(kolva::insert_char(out, "ABC", 6, 1, 'x'), 1);
    EXPECT_STREQ(out, "AxBC");
    EXPECT_EQ(kolva::insert_char(out, "", 0, 0, 'x'), 0);  // a limit below 2 takes nothing
}

TEST(DeleteChar, RemovesTheCharacterAtTheIndex) {
    // An array and not a literal, because the deletion changes the text in place. Index 3 is the
    // terminating null, where there is nothing to delete.
    char text[] = "ABC";
    EXPECT_EQ(kolva::delete_char(text, 3), 0);
    EXPECT_EQ(kolva::delete_char(text, 0), 1);
    EXPECT_STREQ(text, "BC");
}

}  // namespace
