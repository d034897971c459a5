// Windows that open over a picture and close again leave it byte for byte as it was.
#include <gtest/gtest.h>

#include "zet/zet.h"
#include "zet_fixture.h"

namespace zet {
namespace {

using zet_test::Geometry;
using zet_test::Planes;
using zet_test::SamePlanes;
using zet_test::ZetTest;

// Clients whose frames start and end inside a byte, on byte boundaries, at the screen's edges
// and over the whole screen (its saved rows run past the shown bytes).
const Geometry geometries[] = {
    {100, 50, 196, 100}, {13, 22, 57, 31}, {9, 9, 8, 1}, {1, 9, 638, 390}, {531, 300, 108, 91},
};

class OpenAndClose : public ZetTest, public ::testing::WithParamInterface<Geometry> {};

TEST_P(OpenAndClose, LeavesAllFourPlanesAsBefore) {
    const Geometry& g = GetParam();
    Planes picture = rig.planes();
    ZetWindow w = ZetOpenWindow(z(), 0, g.x, g.y, g.width, g.height, 1, 0, 15);
    ASSERT_GT(w, 0);
    ZetQueueExpose(z(), w);
    drain_queue();
    EXPECT_FALSE(SamePlanes(picture, rig.planes()));
    ZetCloseWindow(z(), w);
    EXPECT_TRUE(SamePlanes(picture, rig.planes()));
    EXPECT_TRUE(z().queue.empty());
}

INSTANTIATE_TEST_SUITE_P(Geometries, OpenAndClose, ::testing::ValuesIn(geometries));

const Geometry stacked[] = {{100, 50, 196, 100}, {150, 90, 120, 80}, {190, 70, 150, 150}};

using Stack = ZetTest;

TEST_F(Stack, ClosingTheLowestRedrawsTheOthersInStackingOrder) {
    Planes picture = rig.planes();
    std::vector<ZetWindow> w = open_windows(stacked);
    ZetCloseWindow(z(), w[0]);
    std::vector<ZetEvent> events = drain_queue();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, Expose);
    EXPECT_EQ(events[0].window, w[1]);
    EXPECT_EQ(events[1].type, Expose);
    EXPECT_EQ(events[1].window, w[2]);
    Planes after_close = rig.planes();

    // The same picture with only the upper two opened, on a machine of its own.
    zet_test::Rig reference;
    reference.paint_picture();
    ZetOpen(*reference.z, nullptr);
    for (const Geometry& g : std::span(stacked).subspan(1)) {
        ZetWindow r = ZetOpenWindow(*reference.z, 0, g.x, g.y, g.width, g.height, 1);
        zet_test::paint_client(*reference.z, r);
    }
    EXPECT_TRUE(SamePlanes(reference.planes(), after_close));

    ZetCloseWindow(z(), w[2]);
    drain_queue();
    ZetCloseWindow(z(), w[1]);
    EXPECT_TRUE(SamePlanes(picture, rig.planes()));
}

TEST_F(Stack, ClosingTopDownNeedsNoRedraw) {
    Planes picture = rig.planes();
    std::vector<ZetWindow> w = open_windows(stacked);
    for (auto it = w.rbegin(); it != w.rend(); ++it) {
        ZetCloseWindow(z(), *it);
        EXPECT_TRUE(z().queue.empty());
    }
    EXPECT_TRUE(SamePlanes(picture, rig.planes()));
}

// A machine whose far memory holds no block a frame needs: every area goes to the backing file.
class LowMemory : public ZetTest {
  protected:
    LowMemory() : ZetTest(zet_test::test_config(zet_test::low_memory_kb)) {}
};

TEST_F(LowMemory, AreasInTheBackingFileComeBackWhenTheirWindowsClose) {
    ASSERT_LT(rig.machine->farcoreleft(), 4u * 26 * 110) << "the frames must not get a block";
    Planes picture = rig.planes();
    std::vector<ZetWindow> w = open_windows(stacked);
    for (ZetWindow client : w) {
        const Window& frame = z().windows[z().windows[size_t(client)].parent];
        EXPECT_TRUE(frame.backing.in_file());
        EXPECT_FALSE(frame.backing.in_memory());
    }
    ZetCloseWindow(z(), w[1]);
    drain_queue();
    ZetCloseWindow(z(), w[0]);
    drain_queue();
    ZetCloseWindow(z(), w[2]);
    EXPECT_TRUE(SamePlanes(picture, rig.planes()));
    EXPECT_EQ(z().backing_file.areas, 0);
}

TEST_F(LowMemory, AMovedAreaInTheFileIsSavedAgainInItsPlace) {
    Planes picture = rig.planes();
    std::vector<ZetWindow> w = open_windows(stacked);
    std::error_code error;
    auto size = std::filesystem::file_size(rig.scratch.root() / backing_file_name, error);
    ASSERT_FALSE(error);
    ZetCloseWindow(z(), w[0]);
    drain_queue();
    EXPECT_EQ(std::filesystem::file_size(rig.scratch.root() / backing_file_name), size);
    ZetCloseWindow(z(), w[1]);
    drain_queue();
    ZetCloseWindow(z(), w[2]);
    EXPECT_TRUE(SamePlanes(picture, rig.planes()));
}

TEST_F(LowMemory, AFrameDraggedWithItsAreaInTheFileStillLeavesThePicture) {
    Planes picture = rig.planes();
    std::vector<ZetWindow> w = open_windows(stacked);
    // The lowest frame lies at (99, 41): grab its title bar and move it 40 right, 60 down.
    rig.pointer_script({{150, 45, 1}, {170, 75, 1}, {190, 105, 1}, {190, 105, 0}});
    ZetEvent ev;
    ZetNextEvent(z(), &ev);
    EXPECT_EQ(ev.type, ConfigureNotify);
    drain_queue();
    EXPECT_EQ(z().windows[size_t(w[0])].x, 140);
    EXPECT_EQ(z().windows[size_t(w[0])].y, 110);
    for (auto it = w.rbegin(); it != w.rend(); ++it) {
        ZetCloseWindow(z(), *it);
        drain_queue();
    }
    EXPECT_TRUE(SamePlanes(picture, rig.planes()));
}

}  // namespace
}  // namespace zet
