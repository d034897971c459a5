// The backing store on both screens: a window saved and restored gives the screen back byte for
// byte, in memory and through the backing file; on the 256-colour screen an area is its pixels,
// and a store saved on one screen is never put back on the other.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "screens.h"
#include "zet/zet.h"
#include "zet_fixture.h"

namespace zet {
namespace {

using machine::ScreenMode;
using zet_test::Geometry;
using zet_test::low_memory_kb;
using zet_test::Rig;
using zet_test::test_config;
using Bytes = std::vector<uint8_t>;

std::string screen_name(ScreenMode s) {
    return s == ScreenMode::colours256 ? "256_colours" : "16_colours";
}

// A window system over a random picture on the screen shown.
struct ScreenRig {
    explicit ScreenRig(ScreenMode screen, int memory_kb = 640) : rig(test_config(memory_kb)) {
        test_support::show_screen(*rig.machine, screen);
        paint(1);
        ZetOpen(*rig.z, nullptr);
        rig.pointer_script({{0, 0, 0}});
    }
    ~ScreenRig() { ZetClose(*rig.z, &rig.z->display); }
    machine::State& state() { return rig.machine->state(); }
    // Both screens' bytes, whichever shows: the planes (their unshown tails too), the pixels.
    void paint(uint32_t seed) {
        std::mt19937 random(seed);
        rig.paint_picture(seed);
        for (uint8_t& b : state().packed.pixels.bytes()) b = uint8_t(random());
    }
    Bytes bytes() {
        Bytes out;
        for (const machine::Plane& p : rig.planes()) out.insert(out.end(), p.begin(), p.end());
        const auto pixels = state().packed.pixels.bytes();
        out.insert(out.end(), pixels.begin(), pixels.end());
        return out;
    }
    BackingContext context(ScreenMode screen) {
        return {*rig.machine, "kolva", rig.z->backing_file, screen};
    }
    Rig rig;
};

// Whether two copies of both screens hold the same packed pixels in columns x0 to x1 - 1 of
// rows y0 to y1 - 1.
::testing::AssertionResult same_pixels(const Bytes& a, const Bytes& b, int x0, int y0, int x1,
                                       int y1) {
    const std::size_t packed_start = 4 * machine::plane_bytes;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const std::size_t i = packed_start + std::size_t(y * 640 + x);
            if (a[i] != b[i])
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") differs";
        }
    return ::testing::AssertionSuccess();
}

using WindowCase = std::tuple<ScreenMode, Geometry, int>;  // screen, client, memory in KB

class WindowRoundTrip : public ::testing::TestWithParam<WindowCase> {};

TEST_P(WindowRoundTrip, ClosingTheWindowGivesTheScreenBackByteForByte) {
    const auto& [screen, g, memory_kb] = GetParam();
    ScreenRig s(screen, memory_kb);
    ASSERT_EQ(s.rig.display->screen(), screen);
    const Bytes before = s.bytes();
    ZetWindow w = ZetOpenWindow(*s.rig.z, 0, g.x, g.y, g.width, g.height, 1, 0, 15);
    ASSERT_GT(w, 0);
    EXPECT_EQ(s.rig.z->windows[size_t(s.rig.z->windows[size_t(w)].parent)].backing.in_memory(),
              memory_kb == 640);
    ZetQueueExpose(*s.rig.z, w);
    while (ZetEventsPending(*s.rig.z) > 0) {
        ZetEvent ev;
        ZetNextEvent(*s.rig.z, &ev);
        if (ev.type == Expose) zet_test::paint_client(*s.rig.z, ev.window);
    }
    EXPECT_NE(s.bytes(), before);
    ZetCloseWindow(*s.rig.z, w);
    EXPECT_EQ(s.bytes(), before);
    EXPECT_EQ(s.rig.machine->bracket_violations(), 0u);
    EXPECT_EQ(s.rig.machine->unmapped_memory_accesses(), 0u);
}

// Frames inside bytes, on byte boundaries, at the edges, over the whole screen.
const Geometry round_trip_geometries[] = {
    {100, 50, 196, 100}, {13, 22, 57, 31}, {1, 9, 638, 390}, {531, 300, 108, 91}};

std::string window_case_name(const ::testing::TestParamInfo<WindowCase>& p) {
    const auto& [screen, g, memory_kb] = p.param;
    return screen_name(screen) + "_" + std::to_string(g.x) + "_" + std::to_string(g.y) + "_" +
           std::to_string(g.width) + "x" + std::to_string(g.height) +
           (memory_kb == 640 ? "_in_memory" : "_in_the_file");
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowRoundTrip,
                         ::testing::Combine(::testing::Values(ScreenMode::colours16,
                                                              ScreenMode::colours256),
                                            ::testing::ValuesIn(round_trip_geometries),
                                            ::testing::Values(640, low_memory_kb)),
                         window_case_name);

class PackedAreaTest : public ::testing::Test {
  protected:
    ScreenRig s{ScreenMode::colours256};
    const machine::PackedPixels& pixels() { return s.state().packed.pixels; }
};

// The header's words as on the 16-colour screen, then the pixels of byte columns 12 to 37.
TEST_F(PackedAreaTest, AnAreaIsItsHeaderAndThePixelsOfItsByteColumns) {
    const Bytes screen = s.bytes();
    BackingStore store;
    ASSERT_EQ(save_area(s.context(ScreenMode::colours256), &store, 99, 41, 198, 110), 0);
    ASSERT_TRUE(store.in_memory());
    const uint8_t* block = s.rig.machine->far_bytes(store.block, 8 + 208 * 110);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Bytes(block, block + 8), (Bytes{12, 0, 41, 0, 26, 0, 110, 0}));
    for (int r = 0; r < 110; ++r) {
        const uint8_t* row = pixels().bytes().data() + (41 + r) * 640 + 96;
        ASSERT_TRUE(std::equal(row, row + 208, block + 8 + 208 * r)) << "row " << r;
    }
    EXPECT_EQ(store.screen, ScreenMode::colours256);
    release_area(s.context(ScreenMode::colours256), &store);
}

// An area past the right and bottom edges keeps only its pixels on the screen.
TEST_F(PackedAreaTest, AnAreaPastTheEdgesIsCutToTheScreen) {
    BackingStore store;
    const BackingContext c = s.context(ScreenMode::colours256);
    ASSERT_EQ(save_area(c, &store, 601, 380, 100, 50), 0);
    const Bytes saved = s.bytes();
    s.paint(9);
    Bytes expected = s.bytes();
    const std::size_t packed_start = 4 * machine::plane_bytes;
    for (int y = 380; y < 400; ++y)
        for (int x = 600; x < 640; ++x)
            expected[packed_start + std::size_t(y * 640 + x)] =
                saved[packed_start + std::size_t(y * 640 + x)];
    ASSERT_EQ(restore_area(c, &store), 0);
    EXPECT_EQ(s.bytes(), expected);
    EXPECT_EQ(s.rig.machine->unmapped_memory_accesses(), 0u);
    release_area(c, &store);
}

// After a child program switched screens, the windows save their areas again: the larger
// area of the 256-colour screen takes a larger place, never writing past the old one.
TEST(ScreenSwitch, AnAreaSavedAgainOnTheOtherScreenTakesALargerBlock) {
    ScreenRig s(ScreenMode::colours16);
    BackingStore store;
    ASSERT_EQ(save_area(s.context(ScreenMode::colours16), &store, 99, 41, 198, 110), 0);
    const machine::FarPtr first_block = store.block;
    const machine::FarPtr guard = s.rig.machine->farmalloc(4096);
    uint8_t* guard_bytes = s.rig.machine->far_bytes(guard, 4096);
    ASSERT_NE(guard_bytes, nullptr);
    std::fill_n(guard_bytes, 4096, uint8_t(0x5a));

    test_support::show_screen(*s.rig.machine, ScreenMode::colours256);
    s.rig.display->pick_screen();
    const BackingContext c = s.context(ScreenMode::colours256);
    EXPECT_EQ(restore_area(c, &store), 0);
    ASSERT_EQ(save_area(c, &store, 99, 41, 198, 110), 0);
    EXPECT_NE(store.block, first_block);
    EXPECT_TRUE(std::all_of(guard_bytes, guard_bytes + 4096, [](uint8_t b) { return b == 0x5a; }));
    const Bytes saved = s.bytes();
    s.paint(3);
    ASSERT_EQ(restore_area(c, &store), 0);
    EXPECT_TRUE(same_pixels(s.bytes(), saved, 96, 41, 304, 151));
    release_area(c, &store);
    s.rig.machine->farfree(guard);
}

TEST(ScreenSwitch, AnAreaSavedOnTheOtherScreenIsNotPutBack) {
    ScreenRig s(ScreenMode::colours16);
    BackingStore store;
    ASSERT_EQ(save_area(s.context(ScreenMode::colours16), &store, 99, 41, 198, 110), 0);
    test_support::show_screen(*s.rig.machine, ScreenMode::colours256);
    s.rig.display->pick_screen();
    s.paint(4);
    const Bytes before = s.bytes();
    EXPECT_EQ(restore_area(s.context(ScreenMode::colours256), &store), 0);
    EXPECT_EQ(s.bytes(), before);
    release_area(s.context(ScreenMode::colours256), &store);
}

// In the backing file the larger area moves to the file's end: the next window's stays whole.
TEST(ScreenSwitch, AnAreaSavedAgainInTheFileKeepsOffTheNextOne) {
    ScreenRig s(ScreenMode::colours16, low_memory_kb);
    BackingStore first, second;
    const BackingContext c16 = s.context(ScreenMode::colours16);
    ASSERT_EQ(save_area(c16, &first, 8, 8, 160, 20), 0);
    ASSERT_EQ(save_area(c16, &second, 8, 40, 160, 20), 0);
    ASSERT_TRUE(first.in_file() && second.in_file());

    test_support::show_screen(*s.rig.machine, ScreenMode::colours256);
    s.rig.display->pick_screen();
    const BackingContext c256 = s.context(ScreenMode::colours256);
    ASSERT_EQ(save_area(c256, &second, 8, 40, 160, 20), 0);
    const Bytes second_saved = s.bytes();
    ASSERT_EQ(save_area(c256, &first, 8, 8, 160, 20), 0);
    EXPECT_GT(first.file_offset, second.file_offset);
    s.paint(5);
    ASSERT_EQ(restore_area(c256, &second), 0);
    EXPECT_TRUE(same_pixels(s.bytes(), second_saved, 8, 40, 184, 60));
    release_area(c256, &first);
    release_area(c256, &second);
}

}  // namespace
}  // namespace zet
