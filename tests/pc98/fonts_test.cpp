// Font metrics against the layout tables, the bitmaps as drawn, text measuring and drawing.
#include <cstring>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "display_fixture.h"
#include "machine/host/state.h"

namespace pc98_test {
namespace {

// Width x height of the characters 0x20 to 0x7f, a row of the table for every 16 codes.
const char* const text_metrics[6] = {
    "2x1 2x9 6x3 6x9 6x9 6x9 6x9 3x3 4x9 4x9 6x9 6x9 3x10 6x6 2x9 6x9",
    "5x9 4x9 5x9 5x9 5x9 5x9 5x9 5x9 5x9 5x9 2x9 3x9 5x9 6x7 5x9 6x9",
    "7x9 8x9 7x9 7x9 7x9 7x9 6x9 7x9 7x9 4x9 7x9 7x9 6x9 8x9 7x9 7x9",
    "7x9 8x9 7x9 7x9 6x9 7x9 6x9 10x9 6x9 6x9 6x9 3x9 6x9 3x9 6x3 6x9",
    "3x3 5x9 5x9 5x9 5x9 5x9 4x9 5x11 5x9 2x9 3x11 5x9 2x9 8x9 5x9 5x9",
    "5x11 5x11 4x9 5x9 4x9 5x9 6x9 6x9 6x9 6x11 6x9 3x9 2x11 3x9 6x2 3x11",
};

// Expected pixel size and origin of one icon; all four fields are compared with the glyph that
// init_fonts prepared.
struct IconMetrics {
    int width, height, x_origin, y_origin;
};
// Indexed by icon number, so the order of the rows matters. Icons 0 and 12 are 8 x 8 and take 8
// bytes each; the other twelve have 14 rows of two bytes, 28 bytes each. Together that is 16 + 336
// = 352 bytes, the sum checked below.
const IconMetrics icon_metrics[14] = {
    {8, 8, 3, 4},   {14, 14, 7, 7}, {16, 14, 7, 7}, {16, 14, 7, 7}, {14, 14, 7, 7},
    {14, 14, 7, 7}, {14, 14, 7, 7}, {16, 14, 7, 6}, {14, 14, 7, 7}, {16, 14, 8, 8},
    {16, 14, 7, 7}, {16, 14, 7, 7}, {8, 8, 0, 0},   {14, 14, 7, 7},
};

// Prepares the fonts before the test body. The assertion is fatal, so a failed init_fonts skips
// the body and no test measures or draws unprepared glyphs.
class FontTest : public DisplayTest {
  protected:
    void SetUp() override { ASSERT_EQ(display.init_fonts(0), 0); }
};

TEST_F(FontTest, TextGlyphsHaveTheTableMetrics) {
    const auto& glyphs = display.font_state.fonts[pc98::text_font];
    // Fatal on a mismatch, because the loop below indexes 96 glyphs.
    ASSERT_EQ(display.font_state.glyph_count[pc98::text_font], 96);
    // The entry after the last character exists too and must have width 0.
    EXPECT_EQ(glyphs[96].width, 0);
    std::size_t bytes = 0;
    for (int row = 0; row < 6; ++row) {
        std::istringstream cells(text_metrics[row]);
        for (int col = 0; col < 16; ++col) {
            int w = 0, h = 0;
            char x = 0;
            // For "10x9" the first read stops at the x, the char takes the x, and the last read
            // gets 9. The stream skips the blank between two cells.
            cells >> w >> x >> h;
            const pc98::Glyph& g = glyphs[row * 16 + col];
            // Row 2, column 1 is glyph 33 and code 0x41, the letter A, with the cell "8x9".
            const int code = 0x20 + row * 16 + col;
            EXPECT_EQ(g.width, w) << "character " << std::hex << code;
            EXPECT_EQ(g.height, h) << "character " << std::hex << code;
            EXPECT_EQ(g.x_origin, 0) << "character " << std::hex << code;
            EXPECT_EQ(g.y_origin, 8) << "character " << std::hex << code;
            // Bitmap rows are padded to whole bytes: a 10 x 9 glyph takes 2 x 9 = 18 bytes, an 8 x
            // 9 glyph 9. The total shows that the sizes add up to the expected amount of bitmap
            // data.
            bytes += std::size_t((g.width + 7) / 8) * g.height;
        }
    }
    EXPECT_EQ(bytes, 844u);
}

TEST_F(FontTest, IconsHaveTheTableMetrics) {
    const auto& icons = display.font_state.fonts[pc98::icon_font];
    ASSERT_EQ(display.font_state.glyph_count[pc98::icon_font], 14);
    std::size_t bytes = 0;
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(icons[i].width, icon_metrics[i].width) << "icon " << i;
        EXPECT_EQ(icons[i].height, icon_metrics[i].height) << "icon " << i;
        EXPECT_EQ(icons[i].x_origin, icon_metrics[i].x_origin) << "icon " << i;
        EXPECT_EQ(icons[i].y_origin, icon_metrics[i].y_origin) << "icon " << i;
        EXPECT_EQ(display.icon_width(int16_t(i)), icon_metrics[i].width) << "icon " << i;
        EXPECT_EQ(display.icon_height(int16_t(i)), icon_metrics[i].height) << "icon " << i;
        bytes += std::size_t((icons[i].width + 7) / 8) * icons[i].height;
    }
    EXPECT_EQ(bytes, 352u);
    EXPECT_EQ(display.icon_width(13), 14);
    EXPECT_EQ(display.icon_height(7), 14);
    // Icon 13 is the last one, so 14 is the first index out of range. Such an index must measure
    // 0.
    EXPECT_EQ(display.icon_width(14), 0);
    EXPECT_EQ(display.icon_height(99), 0);
}

// Every picture row has the glyph's width, and a glyph is only as tall as its lowest ink.
TEST(FontArtTest, PicturesMatchTheirMetrics) {
    for (auto art : {pc98::text_font_art(), pc98::icon_font_art()}) {
        for (std::size_t k = 0; k < art.size(); ++k) {
            const pc98::GlyphArt& g = art[k];
            // A picture is one string without line breaks, row after row, so pixel (col, row) is
            // at row * width + col. This check is fatal because the last-row lookup below relies
            // on that length.
            ASSERT_EQ(std::strlen(g.rows), std::size_t(g.width) * g.height) << "glyph " << k;
            EXPECT_EQ(std::strspn(g.rows, ".#"), std::strlen(g.rows)) << "glyph " << k;
            // The data pointer tells which of the two fonts is being walked. Glyph 0, the space,
            // is exempt because it need not have ink, and icons may end in a blank row.
            if (art.data() == pc98::text_font_art().data() && k != 0) {
                // Cuts out the bottom row: for an 8 x 9 glyph, the 8 characters from offset 64.
                const std::string last(g.rows + (g.height - 1) * g.width, g.width);
                EXPECT_NE(last.find('#'), std::string::npos) << "character " << 0x20 + k;
            }
        }
    }
}

// Drawn at an odd x, every glyph shows exactly its picture in the bitmap colour.
TEST_F(FontTest, GlyphsAreDrawnAsPictured) {
    display.graphics.bitmap_color = 13;
    for (int font : {pc98::text_font, pc98::icon_font}) {
        const auto art = font == pc98::text_font ? pc98::text_font_art() : pc98::icon_font_art();
        for (std::size_t k = 0; k < art.size(); ++k) {
            // Cells are 20 pixels apart, more than the widest icon (16) and the tallest glyph
            // (14), so neighbours do not overlap. Starting from 3 in steps of 20, x0 is 3 or 7
            // modulo 8 and never falls on a byte boundary, so the glyphs have to be shifted. The
            // font term moves one font's grid away from the other's.
            const int x0 = 3 + int(k % 16) * 20, y0 = 2 + int(k / 16) * 20 + font * 150;
            display.draw_begin();
            if (font == pc98::text_font) {
                EXPECT_EQ(
                    display.draw_char(pc98::text_font, int16_t(x0), int16_t(y0), int16_t(0x20 + k)),
                    art[k].width);
            } else {
                display.draw_icon(int16_t(x0), int16_t(y0), int16_t(k));
            }
            // Closed before the comparison, since pixel() reads the planes directly.
            display.draw_end();
            for (int row = 0; row < art[k].height; ++row) {
                for (int col = 0; col < art[k].width; ++col) {
                    const bool ink = art[k].rows[row * art[k].width + col] == '#';
                    // Blank picture pixels must still show the untouched screen colour 0, which
                    // proves that a glyph draws no background.
                    ASSERT_EQ(pixel(x0 + col, y0 + row), ink ? 13 : 0)
                        << "font " << font << " glyph " << k << " at " << col << ", " << row;
                }
            }
        }
    }
}

TEST(FontInitTest, PreparesTheBitOrderOnceAndOnlyForSelectorZero) {
    machine::Machine m(quiet_config());
    pc98::Display d(m);
    const std::vector<uint8_t> stored = d.font_state.bitmaps[pc98::text_font];
    EXPECT_EQ(d.init_fonts(1), -1);
    EXPECT_EQ(d.font_state.bitmaps[pc98::text_font], stored);
    EXPECT_EQ(d.font_state.glyph_count[pc98::text_font], 0);
    EXPECT_EQ(d.text_width(pc98::text_font, "A"), 0);  // nothing is measured before init
    // The letter A's top row ...#.... is stored leftmost pixel first: bit 3.
    EXPECT_EQ(d.font_state.fonts[pc98::text_font][0x21].bits[0], 0x08);
    EXPECT_EQ(d.init_fonts(0), 0);
    EXPECT_EQ(d.font_state.fonts[pc98::text_font][0x21].bits[0], 0x10);
    EXPECT_EQ(d.init_fonts(0), 0);  // a second preparation would reverse the bits back
    EXPECT_EQ(d.font_state.fonts[pc98::text_font][0x21].bits[0], 0x10);
    EXPECT_EQ(d.font_state.glyph_count[pc98::icon_font], 14);
}

// A string and the size it must measure in the text font.
struct MeasureCase {
    const char* text;
    int width, height;
};

class MeasureTest : public FontTest, public ::testing::WithParamInterface<MeasureCase> {};

TEST_P(MeasureTest, WidthAndHeightOfText) {
    const MeasureCase& c = GetParam();
    EXPECT_EQ(display.text_width(pc98::text_font, c.text), c.width);
    EXPECT_EQ(display.text_height(pc98::text_font, c.text), c.height);
}

// Widths add up from the metrics table: "KISS/GS" is 7 + 4 + 7 + 7 + 6 + 7 + 7 = 45. Codes outside
// 0x20 to 0x7f add nothing, so a string made up of them measures 0 x 0. The "-" glyph is 6 tall
// yet must measure 8, the y origin shared by the text glyphs, while "gj" reaches 11.
INSTANTIATE_TEST_SUITE_P(
    Examples, MeasureTest,
    ::testing::Values(MeasureCase{"Load all", 32, 9}, MeasureCase{"KISS/GS", 45, 9},
                      MeasureCase{"15", 9, 9}, MeasureCase{"", 0, 0}, MeasureCase{" A", 10, 9},
                      MeasureCase{"-", 6, 8}, MeasureCase{"gj", 8, 11}, MeasureCase{"A\xb1", 8, 9},
                      MeasureCase{"\x01\x1f", 0, 0}, MeasureCase{"a,", 8, 10}));

TEST_F(FontTest, TextFontAdvancesByWidthAndSkipsUndrawableCodes) {
    Screen blank = screen();
    display.graphics.bitmap_color = 2;
    display.draw_begin();
    EXPECT_EQ(display.draw_char(pc98::text_font, 0, 0, 0x1f), 0);
    EXPECT_EQ(display.draw_char(pc98::text_font, 0, 0, -0x4f), 0);  // 0xb1 as a signed byte
    display.draw_end();
    EXPECT_EQ(screen(), blank);

    display.draw_begin();
    EXPECT_EQ(display.draw_char(pc98::text_font, 0, 0, 0x7f), 3);
    display.draw_text(pc98::text_font, 10, 20,
                      "A\xb1"
                      "B");
    display.draw_end();
    EXPECT_EQ(pixel(0, 10), 2);  // the 3 x 11 glyph reaches row 10

    machine::Machine other(quiet_config());
    pc98::Display reference(other);
    reference.init_fonts(0);
    reference.graphics.bitmap_color = 2;
    reference.draw_begin();
    reference.draw_char(pc98::text_font, 0, 0, 0x7f);
    reference.draw_char(pc98::text_font, 10, 20, 'A');
    reference.draw_char(pc98::text_font, 18, 20, 'B');
    reference.draw_end();
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            ASSERT_EQ(pixel(x, y), reference.get_pixel(int16_t(x), int16_t(y))) << x << ", " << y;
        }
    }
}

struct LineCase {
    const char* name;
    int16_t x, y;
    const char* text;
    int16_t font = pc98::text_font;
};

std::string every_code() {
    std::string s;
    for (int c = 1; c < 0x100; ++c) s.push_back(char(c));
    return s;
}
const std::string all_codes = every_code();

class TextLineTest : public FontTest, public ::testing::WithParamInterface<LineCase> {};

// A line drawn at once leaves the planes as its glyphs drawn one by one with draw_char do, over
// a picture that shows every pixel left alone: at any pixel column, cut by each screen edge.
TEST_P(TextLineTest, IsItsGlyphsDrawnInTurn) {
    const LineCase& c = GetParam();
    scramble();
    machine::Machine other(quiet_config());
    other.state().planes = machine.state().planes;
    pc98::Display reference(other);
    reference.init_fonts(0);
    for (pc98::Display* d : {&display, &reference}) d->graphics.bitmap_color = 5;

    display.draw_begin();
    display.draw_text(c.font, c.x, c.y, c.text);
    display.draw_end();
    reference.draw_begin();
    int16_t x = c.x;
    for (const char* s = c.text; *s; ++s)
        x = int16_t(x + reference.draw_char(c.font, x, c.y, int16_t(static_cast<signed char>(*s))));
    reference.draw_end();

    EXPECT_TRUE(machine.state().planes == other.state().planes);
    EXPECT_EQ(machine.state().grcg.tile, other.state().grcg.tile);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, TextLineTest,
    ::testing::Values(LineCase{"aligned", 8, 100, all_codes.c_str()},
                      LineCase{"unaligned", 3, 100, all_codes.c_str()},
                      LineCase{"wide_glyphs_unaligned", 5, 50, "WWMm W"},
                      LineCase{"cut_at_the_top_left", -13, -4, "Ag|jW"},
                      LineCase{"cut_at_the_bottom_right", 611, 395, "gjWAy|"},
                      LineCase{"into_the_last_column", 634, 10, "AW"},
                      LineCase{"wide_glyphs_into_the_last_columns", 613, 200, "WmWmW"},
                      LineCase{"sixteen_rows_above_the_bottom", 5, 384, all_codes.c_str()},
                      LineCase{"fifteen_rows_above_the_bottom", 5, 385, all_codes.c_str()},
                      LineCase{"from_left_of_the_screen", -700, 60, all_codes.c_str()},
                      LineCase{"below_the_screen", 40, 400, "ABC"},
                      LineCase{"above_the_screen", 40, -11, "gjp"},
                      LineCase{"codes_without_glyphs", 9, 30, "\x01\x1f\xb1\xff"},
                      LineCase{"icons_unaligned", 5, 200, " !\"#$%&'()*+,-", pc98::icon_font},
                      LineCase{"icons_cut_at_the_edges", -9, 390,
                               " !\"#$%&'()*+,- !\"#$%&'()*+,- !\"#$%&'()*+,- !\"#$%&'()*+,-",
                               pc98::icon_font},
                      LineCase{"empty", 9, 30, ""}),
    CaseName());

struct ShapeCase {
    const char* name;
    uint8_t width, height;
    bool in_the_font = false;  // the bitmap taken from the start of the font's own bytes
};

struct TextPlace {
    int16_t x, y;
};

class GlyphShapeTest : public FontTest, public ::testing::WithParamInterface<ShapeCase> {
  protected:
    // Gives 'A' the case's size, with its bitmap in the font's bytes or elsewhere, in this
    // display and in `reference`, which starts from the same planes.
    void reshape(pc98::Display& reference) {
        const ShapeCase& c = GetParam();
        bits.resize(std::size_t((c.width + 7) / 8) * c.height);
        for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = uint8_t(0x5b * (i + 3) ^ i >> 2);
        reference.init_fonts(0);
        for (pc98::Display* d : {&display, &reference}) {
            uint8_t* at =
                c.in_the_font ? d->font_state.bitmaps[pc98::text_font].data() : bits.data();
            d->font_state.fonts[pc98::text_font]['A' - 0x20] = {c.width, c.height, 0, 8, at};
            d->graphics.bitmap_color = 9;
        }
    }
    // The text as a line at each place here, and glyph by glyph in `reference`.
    void draw(pc98::Display& reference, std::span<const TextPlace> places, const char* text) {
        display.draw_begin();
        for (const TextPlace& at : places) display.draw_text(pc98::text_font, at.x, at.y, text);
        display.draw_end();
        reference.draw_begin();
        for (const TextPlace& at : places) {
            int16_t x = at.x;
            for (const char* s = text; *s; ++s)
                x = int16_t(x + reference.draw_char(pc98::text_font, x, at.y, int16_t(*s)));
        }
        reference.draw_end();
    }
    std::vector<uint8_t> bits;
};

// A glyph of any size, with its bitmap in the font's bytes or elsewhere, draws in a line as it does
// on its own: at a byte boundary and off it, and cut by the screen's edges.
TEST_P(GlyphShapeTest, DrawsInALineAsOnItsOwn) {
    scramble();
    machine::Machine other(quiet_config());
    other.state().planes = machine.state().planes;
    pc98::Display reference(other);
    reshape(reference);
    const TextPlace places[] = {{8, 100}, {3, 40}, {-11, -5}, {620, 395}};
    draw(reference, places, "xAyA");

    EXPECT_TRUE(machine.state().planes == other.state().planes);
}

// At every x of the last three columns, on rows wholly on the screen, a glyph cut at the right
// edge loses its bits past it: none lands in the first byte of the next row, which is kept
// colour 0 here so that any bit there shows.
TEST_P(GlyphShapeTest, CutAtTheRightEdgeAtEveryPixel) {
    scramble();
    for (int y = 0; y < machine::screen_height; ++y)
        for (int plane = 0; plane < 4; ++plane) machine.state().planes.set_byte(plane, y * 80, 0);
    machine::Machine other(quiet_config());
    other.state().planes = machine.state().planes;
    pc98::Display reference(other);
    reshape(reference);
    std::vector<TextPlace> places;
    for (int16_t x = 616; x < machine::screen_width; ++x)
        places.push_back({x, int16_t(4 + 16 * (x - 616))});
    draw(reference, places, "A");

    EXPECT_TRUE(machine.state().planes == other.state().planes);
    for (int y = 0; y < machine::screen_height; ++y)
        for (int plane = 0; plane < 4; ++plane)
            ASSERT_EQ(machine.state().planes.byte(plane, y * 80), 0) << "row " << y;
}

INSTANTIATE_TEST_SUITE_P(Shapes, GlyphShapeTest,
                         ::testing::Values(ShapeCase{"no_width", 0, 9, true},
                                           ShapeCase{"one_byte_a_row", 7, 9},
                                           ShapeCase{"two_bytes_a_row_in_the_font", 12, 11, true},
                                           ShapeCase{"sixteen_square", 16, 16},
                                           ShapeCase{"taller_than_sixteen_rows", 7, 23},
                                           ShapeCase{"wider_than_sixteen_pixels", 21, 9}),
                         CaseName());

// Every glyph of the font in one line, with characters outside it among them, draws as it
// does glyph by glyph: from each pixel of a byte, where the line runs past the right edge, and
// on rows cut by the top and the bottom.
TEST_F(FontTest, ALineOfEveryGlyphDrawsAsGlyphByGlyph) {
    std::string text = "\x01\x80";
    for (int c = 0x20; c < 0x80; ++c) {
        text.push_back(char(c));
        if (c % 7 == 0) text += "\x1f\xff";
    }
    scramble();
    machine::Machine other(quiet_config());
    other.state().planes = machine.state().planes;
    pc98::Display reference(other);
    ASSERT_EQ(reference.init_fonts(0), 0);
    std::vector<TextPlace> places;
    for (int16_t x = -9; x < 16; ++x) places.push_back({x, int16_t(15 * (x + 9) - 4)});
    for (int16_t x : {150, 151, 155, 600}) places.push_back({x, 393});
    display.graphics.bitmap_color = 11;
    reference.graphics.bitmap_color = 11;
    display.draw_begin();
    for (const TextPlace& at : places) display.draw_text(pc98::text_font, at.x, at.y, text.c_str());
    display.draw_end();
    reference.draw_begin();
    for (const TextPlace& at : places) {
        int16_t x = at.x;
        for (const char c : text)
            x = int16_t(x + reference.draw_char(pc98::text_font, x, at.y,
                                                int16_t(static_cast<signed char>(c))));
    }
    reference.draw_end();

    EXPECT_TRUE(machine.state().planes == other.state().planes);
}

TEST_F(FontTest, LabelDrawsFaceShadowAndTextUnlessAColourIsNegative) {
    // "." is a 2 x 9 glyph with one ink pixel at (0, 8); its box is 3 x 10.
    display.draw_begin();
    // Drawn in the colours the display starts with: face 7, text 0 and shadow 15 are what the
    // checks expect.
    display.draw_label(pc98::text_font, 0, 0, ".");
    display.colors.window_color_index = -1;
    display.draw_label(pc98::text_font, 10, 0, ".");
    // Restores the face, so that the third label differs from the first by its missing shadow
    // alone.
    display.colors.window_color_index = 7;
    display.colors.font_color2_index = -1;
    display.draw_label(pc98::text_font, 20, 0, ".");
    display.draw_end();
    EXPECT_EQ(pixel(0, 8), 0);   // text
    // The shadow lies one pixel right and down of the ink at (0, 8), which is why the box is one
    // pixel larger than the glyph each way.
    EXPECT_EQ(pixel(1, 9), 15);  // shadow
    EXPECT_EQ(pixel(2, 0), 7);   // face
    EXPECT_EQ(pixel(3, 0), 0);   // right of the box
    EXPECT_EQ(pixel(0, 10), 0);  // below the box
    EXPECT_EQ(pixel(11, 9), 15);
    EXPECT_EQ(pixel(12, 0), 0);  // no face
    // Without a shadow, the pixel that was 15 in the first label shows the face.
    EXPECT_EQ(pixel(21, 9), 7);  // no shadow
    EXPECT_EQ(pixel(22, 0), 7);
}

}  // namespace
}  // namespace pc98_test
