/*
 * Exercises the drawing contexts and the calls that use them on an emulated display. The first
 * tests take records from the fixed pool and look at their fields directly. The drawing tests
 * share a fixture that blanks a window's client, draws with one context, then reads the screen
 * planes back as window coordinates. Calls on the display itself supply the expected state or a
 * reference picture. Drawing happens between draw_begin and draw_end, which the fixture opens and
 * closes around each test.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "zet/zet.h"
#include "zet_fixture.h"

namespace zet {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;
using zet_test::pixel;
using zet_test::Planes;
using zet_test::SamePlanes;
using zet_test::ZetTest;

// With all 32 records taken, freeing the one at index 17 must make exactly that record available,
// and only once: the request after it fails again.
TEST(Contexts, TheThirtyThirdFailsAndAFreedOneIsHandedOutAgain) {
    zet_test::Rig rig;
    Zet& z = *rig.z;
    ZetOpen(z, nullptr);
    ZetContextValues values{0, 5, 0, nullptr};
    std::vector<ZetContext> taken;
    for (int i = 0; i < 32; ++i) taken.push_back(ZetNewContext(z, context_foreground_bit, &values));
    for (ZetContext c : taken) EXPECT_NE(c, nullptr);
    EXPECT_EQ(ZetNewContext(z, context_foreground_bit, &values), nullptr);
    ZetFreeContext(z, taken[17]);
    EXPECT_EQ(ZetNewContext(z, context_foreground_bit, &values), taken[17]);
    EXPECT_EQ(ZetNewContext(z, context_foreground_bit, &values), nullptr);
}

TEST(Contexts, TheMaskSaysWhichValuesAreTaken) {
    zet_test::Rig rig;
    Zet& z = *rig.z;
    ZetOpen(z, nullptr);
    ZetContextValues values{3, 5, 9, pc98::checker_pattern.data()};
    struct Case {
        uint16_t mask;
        Context expected;
    };
    // All the values are offered each time, so a field that stays 0 shows its mask bit was
    // missing. Bit 0x0001 takes the function, 0x0004 the foreground, 0x0008 the background and
    // 0x8000 the pattern; 0x000c therefore gives 5 and 9 but no function.
    const Case cases[] = {
        {0x0004, {1, 0, 5, 0, nullptr}},
        {0x000c, {1, 0, 5, 9, nullptr}},
        {0x8001, {1, 3, 0, 0, pc98::checker_pattern.data()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        ZetContext made = ZetNewContext(z, c.mask, &values);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->in_use, 1);
        EXPECT_EQ(made->function, c.expected.function);
        EXPECT_EQ(made->foreground, c.expected.foreground);
        EXPECT_EQ(made->background, c.expected.background);
        EXPECT_EQ(made->pattern, c.expected.pattern);
        ZetFreeContext(z, made);
    }
    // Fills background and pattern of a record before it is freed, so that the next request would
    // reveal anything left behind in them.
    ZetContextValues stale{0, 4, 6, pc98::checker_pattern.data()};
    ZetContext full = ZetNewContext(
        z, context_foreground_bit | context_background_bit | context_pattern_bit, &stale);
    ZetFreeContext(z, full);
    ZetContext reused = ZetNewContext(z, context_foreground_bit, &values);
    ASSERT_EQ(reused, full);
    EXPECT_EQ(reused->background, 0) << "a reused record starts without a background";
    EXPECT_EQ(reused->pattern, nullptr);
    // Neither of the last two masks has the function bit, so this 3 is what the 0x8001 case left
    // in the record. Unlike background and pattern, the function is not cleared on reuse.
    EXPECT_EQ(reused->function, 3) << "only a mask bit sets the function";
}

// Drawing into the client of a window at (100, 50).
class Drawing : public ZetTest {
  protected:
    // The base class must open the window system first. Filling the client with colour 0 removes
    // what lay beneath, so each nonzero pixel found later was drawn by the test. The drawing
    // bracket stays open until TearDown.
    void SetUp() override {
        ZetTest::SetUp();
        w = ZetOpenWindow(z(), 0, 100, 50, 196, 100, 1);
        ZetContextValues values{0, 0, 0, nullptr};
        blank = ZetNewContext(z(), context_foreground_bit, &values);
        values.foreground = 13;
        ink = ZetNewContext(z(), context_foreground_bit, &values);
        rig.display->draw_begin();
        ZetFillBox(z(), w, blank, 0, 0, 196, 100);
    }
    void TearDown() override {
        rig.display->draw_end();
        ZetTest::TearDown();
    }
    // The pixels of the client's first rows that are not blank, in window coordinates.
    std::vector<std::pair<int, int>> inked() {
        std::vector<std::pair<int, int>> found;
        Planes planes = rig.planes();
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x)
                if (pixel(planes, 100 + x, 50 + y) != 0) found.emplace_back(x, y);
        return found;
    }

    ZetWindow w = 0;
    ZetContext blank = nullptr, ink = nullptr;
};

using Pixels = std::vector<std::pair<int, int>>;

TEST_F(Drawing, LinesInWindowCoordinates) {
    struct Case {
        int16_t x1, y1, x2, y2;
        Pixels expected;
    };
    // Both end points belong to the line, whichever comes first. From (0, 0) to (3, 1) the height
    // at x = 1 is 1/3 and at x = 2 is 2/3, so the step to row 1 falls between them.
    const Case cases[] = {
        {5, 3, 2, 3, {{2, 3}, {3, 3}, {4, 3}, {5, 3}}},
        {4, 4, 4, 4, {{4, 4}}},
        {7, 6, 7, 3, {{7, 3}, {7, 4}, {7, 5}, {7, 6}}},
        {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
        ZetDrawLine(z(), w, ink, c.x1, c.y1, c.x2, c.y2);
        Pixels found = inked();
        std::sort(found.begin(), found.end(), [](auto a, auto b) {
            return std::tie(a.second, a.first) < std::tie(b.second, b.first);
        });
        EXPECT_EQ(found, c.expected);
        EXPECT_EQ(pixel(rig.planes(), 100 + c.x1, 50 + c.y1), 13);
        ZetFillBox(z(), w, blank, 0, 0, 196, 100);
    }
}

TEST_F(Drawing, FillBoxUsesTheContextsPatternAndLeavesItCurrent) {
    // Sets another pattern first, to show that a context without one switches the display to solid
    // instead of keeping what was current.
    rig.display->set_pattern(pc98::checker_pattern.data());
    ZetFillBox(z(), w, ink, 8, 2, 4, 2);
    EXPECT_EQ(rig.display->graphics.pattern, pc98::solid_pattern.data());
    EXPECT_EQ(inked(),
              (Pixels{{8, 2}, {9, 2}, {10, 2}, {11, 2}, {8, 3}, {9, 3}, {10, 3}, {11, 3}}));

    ZetFillBox(z(), w, blank, 0, 0, 196, 100);
    ZetContextValues values{0, 13, 0, pc98::checker_pattern.data()};
    ZetContext checkered =
        ZetNewContext(z(), context_foreground_bit | context_pattern_bit, &values);
    // Window columns 8 to 11 are screen columns 108 to 111. 0x55 sets the odd screen columns, 109
    // and 111, which are 9 and 11 in the window; 0xaa sets the even ones, 8 and 10.
    ZetFillBox(z(), w, checkered, 8, 2, 4, 2);
    EXPECT_EQ(rig.display->graphics.pattern, pc98::checker_pattern.data());
    // Row 52 takes pattern byte 4 (0x55), row 53 byte 5 (0xaa).
    EXPECT_EQ(inked(), (Pixels{{9, 2}, {11, 2}, {8, 3}, {10, 3}}));
    ZetFreeContext(z(), checkered);
}

TEST_F(Drawing, TextIsCutToItsLengthInPlace) {
    // Must be a writable array: the call ends the string at the given length in the caller's own
    // buffer.
    char text[] = "Close";
    ZetDrawText(z(), w, ink, 3, 2, text, 3);
    EXPECT_STREQ(text, "Clo");
    EXPECT_EQ(rig.display->graphics.bitmap_color, 13);
    Planes drawn = rig.planes();

    ZetFillBox(z(), w, blank, 0, 0, 196, 100);
    rig.display->graphics.bitmap_color = 13;
    rig.display->draw_text(pc98::text_font, 103, 52, "Clo");
    EXPECT_TRUE(SamePlanes(rig.planes(), drawn));
    // A font whose "C" has no width may draw nothing, and then two empty pictures would match too.
    if (rig.display->text_width(pc98::text_font, "C") > 0) {
        EXPECT_FALSE(inked().empty());
    }
}

TEST_F(Drawing, ExposeAreaQueuesOnlyWhenTheFlagsLowByteIsSet) {
    ZetExposeArea(z(), w, 1, 2, 3, 4, 0);
    ZetExposeArea(z(), w, 1, 2, 3, 4, 0x100);
    EXPECT_EQ(ZetEventsPending(z()), 0);
    ZetExposeArea(z(), w, 1, 2, 3, 4, 1);
    ASSERT_EQ(ZetEventsPending(z()), 1);
    // The bracket from SetUp is closed while the event is fetched, then opened again so that
    // TearDown has one to end.
    rig.display->draw_end();
    ZetEvent ev;
    ZetNextEvent(z(), &ev);
    rig.display->draw_begin();
    EXPECT_EQ(ev.type, Expose);
    EXPECT_EQ(ev.window, w);
    EXPECT_EQ(ev.word, (std::array<int16_t, 4>{1, 2, 3, 4}));
}

TEST_F(Drawing, GeometryIsInScreenCoordinatesAndSkipsNullAddresses) {
    int16_t width = 0, height = 0;
    EXPECT_EQ(ZetGetGeometry(z(), w, nullptr, nullptr, &width, &height), 0);
    EXPECT_EQ(width, 196);
    EXPECT_EQ(height, 100);
    int16_t x = 0, y = 0;
    // Window 1 is the frame: it starts 1 pixel left of the client and 9 above it, hence (99, 41).
    EXPECT_EQ(ZetGetGeometry(z(), 1, &x, &y, nullptr, nullptr), 0);
    EXPECT_EQ(x, 99);
    EXPECT_EQ(y, 41);
}

TEST(Bell, RingsOnTheErrorStream) {
    zet_test::Rig rig;
    CaptureStderr();
    ZetBell(*rig.z);
    EXPECT_EQ(GetCapturedStderr(), "\a");
}

}  // namespace
}  // namespace zet
