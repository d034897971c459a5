/*
 * Checks that a rectangle of the four screen planes can be saved and put back, through a block of
 * the machine's far memory or, when that is short, through a temporary file. Both places hold the
 * same layout: four 16-bit words for left byte column, row, bytes a row and row count, then for
 * each row the bytes of plane 0 to plane 3. The usual test paints a picture, saves an area, paints
 * another picture over it, restores and compares the planes. One fixture has ample memory and
 * takes the block; the one derived from it has little and takes the file.
 */
#include "zet/backing_store.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "zet_fixture.h"

namespace zet {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;
using zet_test::low_memory_kb;
using zet_test::Planes;
using zet_test::Rig;
using zet_test::SamePlanes;
using zet_test::test_config;

// Low byte first. The last cast brings the sign back, so the bytes fd ff read as -3.
int16_t word_at(const uint8_t* bytes, int i) {
    return int16_t(uint16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
}

// The bytes a saved area must hold, taken from a copy of the planes.
std::vector<uint8_t> expected_area(const Planes& planes, int column, int row, int b, int rows) {
    std::vector<uint8_t> bytes;
    // The header words, low byte first.
    for (int value : {column, row, b, rows}) {
        bytes.push_back(uint8_t(value & 0xff));
        bytes.push_back(uint8_t((value >> 8) & 0xff));
    }
    // A plane row is 80 bytes. Nothing limits `b` to that: 82 bytes from column 0 run two bytes
    // into the next row.
    for (int r = row; r < row + rows; ++r)
        for (const machine::Plane& plane : planes)
            for (int i = 0; i < b; ++i) bytes.push_back(plane[size_t(r * 80 + column + i)]);
    return bytes;
}

// Each test gets a fresh machine with a picture already painted and a file record with no areas in
// it.
class BackingStoreTest : public ::testing::Test {
  protected:
    explicit BackingStoreTest(int memory_kb = 640) : rig(test_config(memory_kb)) {
        rig.paint_picture();
    }
    // Runs after each test, those of the derived fixture included, so whatever a test does must
    // leave the machine's violation count at zero.
    void TearDown() override { EXPECT_EQ(rig.machine->bracket_violations(), 0u); }
    // A new context for each call, but all of them refer to the fixture's one `file`, so its count
    // of areas carries over between calls. The name is what error messages start with.
    BackingContext context() { return {*rig.machine, "kolva", file}; }

    Rig rig;
    BackingFile file;
};

// Pixel 99 lies in byte 99 / 8 = 12, and a width of 198 gives 198 / 8 + 2 = 26 bytes a row.
TEST_F(BackingStoreTest, SavesWholeBytesPlusTwoFromTheLeftEdgeByte) {
    Planes picture = rig.planes();
    uint32_t free_before = rig.machine->farcoreleft();
    BackingStore store;
    ASSERT_EQ(save_area(context(), &store, 99, 41, 198, 110), 0);
    ASSERT_TRUE(store.in_memory());
    EXPECT_FALSE(store.in_file());
    // 4 planes * 26 bytes * 110 rows is 11440, and 16 more make 11456. The upper bound below
    // leaves up to 32 bytes for the allocator's own use.
    uint32_t block_bytes = 4 * 26 * 110 + 16;
    EXPECT_GE(free_before - rig.machine->farcoreleft(), block_bytes);
    EXPECT_LE(free_before - rig.machine->farcoreleft(), block_bytes + 32);

    std::vector<uint8_t> expected = expected_area(picture, 12, 41, 26, 110);
    const uint8_t* block = rig.machine->far_bytes(store.block, block_bytes);
    ASSERT_NE(block, nullptr);
    // Compares the 8 header bytes and the 11440 plane bytes; the last 8 bytes of the block are
    // left out.
    EXPECT_EQ(std::vector<uint8_t>(block, block + expected.size()), expected);
    release_area(context(), &store);
    EXPECT_EQ(rig.machine->farcoreleft(), free_before);
}

// The expected planes are the second picture with bytes 12 to 37 of rows 41 to 150 taken from the
// first. Comparing whole planes also catches a restore that writes outside the area.
TEST_F(BackingStoreTest, RestorePutsBackExactlyTheSavedBytes) {
    Planes picture = rig.planes();
    BackingStore store;
    save_area(context(), &store, 99, 41, 198, 110);
    rig.paint_picture(2);
    Planes scribbled = rig.planes();
    ASSERT_EQ(restore_area(context(), &store), 0);
    Planes expected = scribbled;
    for (size_t p = 0; p < 4; ++p)
        for (int r = 41; r < 151; ++r)
            for (int i = 12; i < 12 + 26; ++i)
                expected[p][size_t(r * 80 + i)] = picture[p][size_t(r * 80 + i)];
    EXPECT_TRUE(SamePlanes(expected, rig.planes()));
    release_area(context(), &store);
}

// The second area has the same size but starts at byte 203 / 8 = 25 and row 77. The block must be
// kept, with its header rewritten, because the restore takes its position from the store and not
// from the caller.
TEST_F(BackingStoreTest, SavingAgainElsewhereReusesTheBlockAndRestoresThere) {
    BackingStore store;
    save_area(context(), &store, 99, 41, 198, 110);
    machine::FarPtr block = store.block;
    uint32_t free_after_first = rig.machine->farcoreleft();

    rig.paint_picture(3);
    Planes moved = rig.planes();
    ASSERT_EQ(save_area(context(), &store, 203, 77, 198, 110), 0);
    EXPECT_EQ(store.block, block);
    EXPECT_EQ(rig.machine->farcoreleft(), free_after_first);
    const uint8_t* header = rig.machine->far_bytes(store.block, 8);
    EXPECT_EQ(word_at(header, 0), 25);
    EXPECT_EQ(word_at(header, 1), 77);

    rig.paint_picture(4);
    restore_area(context(), &store);
    Planes now = rig.planes();
    // First, middle and last row (77 + 110 - 1 = 186), each at the first and last saved byte (25 +
    // 26 - 1 = 50).
    for (int r : {77, 130, 186}) {
        for (size_t p = 0; p < 4; ++p) {
            EXPECT_EQ(now[p][size_t(r * 80 + 25)], moved[p][size_t(r * 80 + 25)]);
            EXPECT_EQ(now[p][size_t(r * 80 + 50)], moved[p][size_t(r * 80 + 50)]);
        }
    }
    release_area(context(), &store);
}

// A width so negative that B falls below 1 saves rows of no bytes: nothing is copied, in the
// block or out of it, and the planes stay as they were.
TEST_F(BackingStoreTest, RowsOfNoBytesCopyNothing) {
    Planes picture = rig.planes();
    const uint32_t free_before = rig.machine->farcoreleft();
    BackingStore store;
    // A width of -40 gives -40 / 8 + 2 = -3 bytes a row. The header keeps the -3 as it is, and the
    // block must stay small instead of taking a size worked out from it.
    ASSERT_EQ(save_area(context(), &store, 99, 41, -40, 110), 0);
    ASSERT_TRUE(store.in_memory());
    EXPECT_LE(free_before - rig.machine->farcoreleft(), 8u + 16u + 32u);
    const uint8_t* header = rig.machine->far_bytes(store.block, 8);
    EXPECT_EQ(word_at(header, 2), -3);
    rig.paint_picture(2);
    Planes scribbled = rig.planes();
    ASSERT_EQ(restore_area(context(), &store), 0);
    EXPECT_TRUE(SamePlanes(scribbled, rig.planes()));
    // Makes sure the second picture really differs from the first, without which the check above
    // would prove nothing.
    EXPECT_FALSE(SamePlanes(picture, rig.planes()));
    release_area(context(), &store);
}

TEST_F(BackingStoreTest, RemovingANeverWrittenFileIsQuiet) {
    CaptureStderr();
    remove_backing_file(*rig.machine);
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_FALSE(std::filesystem::exists(backing_file_name));
}

// The same fixture with so little memory that the areas saved here get no block and go to the
// file.
class BackingFileTest : public BackingStoreTest {
  protected:
    BackingFileTest() : BackingStoreTest(low_memory_kb) {}
    // Opens the file anew on each call, so it sees what has reached the disk at that moment.
    std::vector<uint8_t> file_bytes() {
        std::ifstream in(backing_file_name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST_F(BackingFileTest, WithoutMemoryTheAreaGoesToTheFileInTheSameLayout) {
    Planes picture = rig.planes();
    BackingStore store;
    ASSERT_EQ(save_area(context(), &store, 99, 41, 198, 110), 0);
    EXPECT_FALSE(store.in_memory());
    EXPECT_EQ(store.file_offset, 0);
    EXPECT_EQ(file_bytes(), expected_area(picture, 12, 41, 26, 110));

    rig.paint_picture(5);
    Planes scribbled = rig.planes();
    ASSERT_EQ(restore_area(context(), &store), 0);
    Planes now = rig.planes();
    // The first saved byte of a row, then the last one (byte 37 of row 150), must come back; byte
    // 38, just past the area, must keep the second picture.
    EXPECT_EQ(now[2][size_t(41 * 80 + 12)], picture[2][size_t(41 * 80 + 12)]);
    EXPECT_EQ(now[3][size_t(150 * 80 + 37)], picture[3][size_t(150 * 80 + 37)]);
    EXPECT_EQ(now[3][size_t(150 * 80 + 38)], scribbled[3][size_t(150 * 80 + 38)]);

    remove_backing_file(*rig.machine);
    EXPECT_FALSE(std::filesystem::exists(backing_file_name));
}

// 640 / 8 + 2 = 82 bytes a row, so each row also holds the first two bytes of the next, and row
// 399 reaches two bytes past the visible 400 rows.
TEST_F(BackingFileTest, AnAreaAsWideAsTheScreenGoesThroughTheFileWhole) {
    Planes picture = rig.planes();
    BackingStore store;
    ASSERT_EQ(save_area(context(), &store, 0, 390, 640, 10), 0);
    ASSERT_TRUE(store.in_file());
    EXPECT_EQ(file_bytes(), expected_area(picture, 0, 390, 82, 10));
    rig.paint_picture(8);
    ASSERT_EQ(restore_area(context(), &store), 0);
    Planes now = rig.planes();
    for (size_t p = 0; p < 4; ++p)
        for (size_t i = 390 * 80; i < 400 * 80 + 2; ++i) ASSERT_EQ(now[p][i], picture[p][i]) << i;
}

TEST_F(BackingFileTest, EachWindowKeepsItsOwnPlaceInTheFile) {
    // A precondition: each area needs 4 * 22 * 20 = 1760 plane bytes, and with that much free it
    // could go to memory and miss the file.
    ASSERT_LT(rig.machine->farcoreleft(), 4u * 22 * 20) << "the areas must not get a block";
    Planes first_picture = rig.planes();
    BackingStore first, second;
    save_area(context(), &first, 8, 8, 160, 20);
    rig.paint_picture(6);
    Planes second_picture = rig.planes();
    save_area(context(), &second, 8, 8, 160, 20);
    // The first area takes 8 + 1760 = 1768 bytes, so the second starts there.
    EXPECT_EQ(second.file_offset, 8 + 4 * 22 * 20);
    EXPECT_EQ(file.areas, 2);

    // Restored after the second save, which shows that the later area did not overwrite the
    // earlier one.
    restore_area(context(), &first);
    EXPECT_EQ(rig.planes()[0][8 * 80 + 1], first_picture[0][8 * 80 + 1]);
    restore_area(context(), &second);
    EXPECT_EQ(rig.planes()[0][8 * 80 + 1], second_picture[0][8 * 80 + 1]);

    release_area(context(), &first);
    release_area(context(), &second);
    EXPECT_EQ(file.areas, 0);
    BackingStore third;
    save_area(context(), &third, 8, 8, 160, 20);
    EXPECT_EQ(third.file_offset, 0) << "a file with no areas left starts again";
    // One area's size, not the 3536 bytes of two: the old contents are gone.
    EXPECT_EQ(file_bytes().size(), 8u + 4 * 22 * 20);
}

TEST_F(BackingFileTest, FileErrorsAreReportedWithTheFileName) {
    std::filesystem::create_directory(backing_file_name);  // cannot be opened as a file
    BackingStore store;
    CaptureStderr();
    EXPECT_EQ(save_area(context(), &store, 99, 41, 198, 110), -1);
    EXPECT_EQ(GetCapturedStderr(), " kolva:``kolvatemp.tmp'' open error!\a\n");
    EXPECT_FALSE(store.present());
    std::filesystem::remove(backing_file_name);

    ASSERT_EQ(save_area(context(), &store, 99, 41, 198, 110), 0);
    // Keeps the header and three rows of 4 * 26 = 104 bytes, so the restore fails at the fourth
    // row with three already on the screen.
    std::filesystem::resize_file(backing_file_name, 8 + 104 * 3);
    rig.paint_picture(7);
    Planes scribbled = rig.planes();
    CaptureStderr();
    EXPECT_EQ(restore_area(context(), &store), -1);
    EXPECT_EQ(GetCapturedStderr(), " kolva:``kolvatemp.tmp'' read error!\a\n");
    EXPECT_FALSE(SamePlanes(scribbled, rig.planes())) << "the rows before stay back";

    // The store still counts on its place in the file, so a file that has vanished is an open
    // error and not a read error.
    std::filesystem::remove(backing_file_name);
    CaptureStderr();
    EXPECT_EQ(restore_area(context(), &store), -1);
    EXPECT_EQ(GetCapturedStderr(), " kolva:``kolvatemp.tmp'' open error!\a\n");
}

}  // namespace
}  // namespace zet
