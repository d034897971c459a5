/*
 * Checks the file selector's list: scanning a directory, masking, sorting, asking for a file's
 * status, and the small directory reader. Each test makes real host files in a scratch directory,
 * and the emulated machine sees them through its DOS search calls. The entries live in a block of
 * far memory that SetUp() allocates, and file_count says how many of them are valid. In
 * rescan_files() the first flag turns on the mask and the second the sorting.
 */
#include "kolva/files/file_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kolva/files/paths.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// A host directory made by the test, the working directory and the selector's current one.
class FileListTest : public ::testing::Test {
  protected:
    // The scratch directory must be entered before getcwd(), so that current_dir names it. block_
    // is null until the allocation here, so the list cannot be used earlier.
    void SetUp() override {
        scratch_.enter();
        block_ = machine_.farmalloc(kolva::file_list_block_size);
        ASSERT_FALSE(block_.is_null());
        ASSERT_TRUE(machine_.getcwd(listing_.current_dir, sizeof listing_.current_dir));
    }
    void write(const std::string& name, std::size_t bytes) {
        // The temporary stream is closed at the end of the statement, so the file has its full
        // size before a scan.
        std::ofstream(root_ / name) << std::string(bytes, 'x');
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (int i = 0; i < listing_.file_count; ++i) out.push_back(listing_.file_list()[i].name);
        return out;
    }
    std::vector<std::string> sorted(std::vector<std::string> v) const {
        std::sort(v.begin(), v.end());
        return v;
    }
    // Returns null when the name is not listed. The pointer goes into the list block, so the next
    // rescan may put another entry there.
    const kolva::FileEntry* find(const std::string& name) const {
        for (int i = 0; i < listing_.file_count; ++i)
            if (name == listing_.file_list()[i].name) return &listing_.file_list()[i];
        return nullptr;
    }

    // scratch_ comes first because root_ is a reference into it.
    test_support::ScratchDir scratch_{"kolva_file_list_test"};
    const fs::path& root_ = scratch_.root();
    machine::Machine machine_;
    machine::FarPtr block_{};
    kolva::FileListing listing_{machine_, block_};
};

TEST_F(FileListTest, MaskKeepsPalettesPicturesAndDirectories) {
    write("PAL.KCF", 512);
    write("pic.Mag", 100);
    write("pic.PNG", 100);
    write("README.TXT", 10);
    write(".hidden", 1);
    fs::create_directory(root_ / "SUB");
    fs::create_symlink(root_ / "nowhere", root_ / "BROKEN");  // its status cannot be read

    // Without the mask even .hidden and README.TXT are listed. The order is that of the search, so
    // the names are sorted before comparing.
    kolva::rescan_files(listing_, false, false);
    EXPECT_EQ(sorted(names()),
              (std::vector<std::string>{".", "..", ".hidden", "BROKEN", "PAL.KCF", "README.TXT",
                                        "SUB", "pic.Mag", "pic.PNG"}));
    // The mask ignores case in extensions, as pic.Mag shows, and keeps BROKEN although its status
    // cannot be read.
    kolva::rescan_files(listing_, true, true);
    EXPECT_EQ(names(), (std::vector<std::string>{".", "..", "BROKEN", "PAL.KCF", "SUB", "pic.Mag",
                                                 "pic.PNG"}));
    // Palettes and pictures are kept by their names alone; the others were asked.
    EXPECT_EQ(find("PAL.KCF")->stat_state, kolva::stat_not_asked);
    EXPECT_EQ(find("SUB")->stat_state, kolva::stat_valid);
    EXPECT_EQ(find("BROKEN")->stat_state, kolva::stat_failed);
}

TEST_F(FileListTest, SortOrdersByTheBytesOfTheNames) {
    for (const char* name : {"b", "A.KCF", "a.kcf", "1.KCF", "B", "_X"}) write(name, 0);
    kolva::rescan_files(listing_, false, true);
    // Byte order puts digits before capitals, capitals before the underscore and that before small
    // letters: 0x31, 0x41, 0x5F, 0x61.
    EXPECT_EQ(names(),
              (std::vector<std::string>{".", "..", "1.KCF", "A.KCF", "B", "_X", "a.kcf", "b"}));
}

TEST_F(FileListTest, SortKeepsTheOrderOfEqualNames) {
    kolva::FileEntry* e = listing_.file_list();
    const char* order[] = {"..", "B", ".", "A.KCF", "B"};
    for (int i = 0; i < 5; ++i) {
        std::strcpy(e[i].name, order[i]);
        // The size serves as a tag for the original position. The two entries named B carry 1 and
        // 4 and must come out in that order.
        e[i].size = uint32_t(i);
    }
    listing_.file_count = 5;
    kolva::sort_entries(listing_);
    EXPECT_EQ(names(), (std::vector<std::string>{".", "..", "A.KCF", "B", "B"}));
    EXPECT_EQ(uint32_t{e[3].size}, 1u);  // packed fields are read by value
    EXPECT_EQ(uint32_t{e[4].size}, 4u);
}

TEST_F(FileListTest, StatFillsSizeAndKind) {
    write("PAL.KCF", 512);
    fs::create_directory(root_ / "SUB");
    kolva::rescan_files(listing_, false, true);
    kolva::FileEntry entry{};
    kolva::stat_entry(listing_, entry, "PAL.KCF");
    EXPECT_EQ(entry.stat_state, kolva::stat_valid);
    EXPECT_EQ(uint32_t{entry.size}, 512u);
    EXPECT_FALSE(entry.mode & kolva::mode_directory);
    // The directory was made as SUB, so the lookup must ignore case.
    kolva::stat_entry(listing_, entry, "sub");
    EXPECT_EQ(entry.stat_state, kolva::stat_valid);
    EXPECT_TRUE(entry.mode & kolva::mode_directory);
    // The entry still holds the valid result for SUB, so the failure has to overwrite it.
    kolva::stat_entry(listing_, entry, "MISSING");
    EXPECT_EQ(entry.stat_state, kolva::stat_failed);
}

TEST_F(FileListTest, ADirectoryThatCannotBeSearchedGivesAnEmptyList) {
    write("PAL.KCF", 1);
    kolva::rescan_files(listing_, false, false);
    // Makes sure that the list was filled, so that the zero below can only come from the failed
    // scan.
    ASSERT_GT(listing_.file_count, 0);
    std::strcpy(listing_.current_dir, "A:\\NO\\SUCH\\DIR");
    kolva::rescan_files(listing_, true, true);
    EXPECT_EQ(listing_.file_count, 0);
    EXPECT_EQ(listing_.file_list()[0].name[0], '\0');  // the block was cleared
}

TEST_F(FileListTest, AScanKeepsTheFirst1024EntriesFound) {
    for (int i = 0; i < 1500; ++i) write("F" + std::to_string(i) + ".KCF", 0);
    // The search order of the whole directory, to compare with.
    std::vector<std::string> order;
    machine::FindRecord record;
    for (bool ok = machine_.findfirst("*.*", 0xff, &record); ok; ok = machine_.findnext(&record))
        order.push_back(record.name);
    // The 1500 files plus "." and "..".
    ASSERT_EQ(order.size(), 1502u);
    order.resize(1024);

    EXPECT_EQ(kolva::scan_directory(listing_, listing_.current_dir), 1024);
    // names() goes by file_count, which is set by hand here because scan_directory() was called
    // directly, not through rescan_files().
    listing_.file_count = 1024;
    EXPECT_EQ(names(), order);
    kolva::rescan_files(listing_, true, true);
    // All the files end in .KCF, so the mask drops nothing and the count stays at the limit.
    EXPECT_EQ(listing_.file_count, 1024);
}

TEST_F(FileListTest, ALongHostNameIsListedUnderItsAlias) {
    write("a_long_palette_name.kcf", 48);
    kolva::rescan_files(listing_, true, true);
    // The name before the dot has 19 characters, too many for the 8 of DOS. The alias takes the
    // first six in capitals and adds ~1.
    EXPECT_EQ(names(), (std::vector<std::string>{".", "..", "A_LONG~1.KCF"}));
    kolva::FileEntry entry{};
    kolva::stat_entry(listing_, entry, "A_LONG~1.KCF");
    EXPECT_EQ(entry.stat_state, kolva::stat_valid);
    EXPECT_EQ(uint32_t{entry.size}, 48u);
}

TEST_F(FileListTest, DirReaderHandsOutTheFirstResultThenTheRest) {
    write("ONE", 0);
    kolva::DirReader reader;
    // Opening already makes the first search, so its result has to be kept for the first
    // dir_read(). The empty path stands for the current directory.
    kolva::DirReader* r = kolva::dir_open(machine_, reader, "");
    ASSERT_NE(r, nullptr);
    std::vector<std::string> read;
    while (const char* name = kolva::dir_read(r)) read.push_back(name);
    kolva::dir_close(r);
    EXPECT_EQ(read, (std::vector<std::string>{".", "..", "ONE"}));
    EXPECT_EQ(kolva::dir_read(r), nullptr);  // closed
    EXPECT_EQ(kolva::dir_open(machine_, reader, "A:\\NO\\SUCH"), nullptr);
}

TEST_F(FileListTest, WithoutAListBlockNothingIsRead) {
    machine::FarPtr none{};
    kolva::FileListing empty{machine_, none};
    // The directory is a valid one, so only the missing block can keep the list empty.
    std::strcpy(empty.current_dir, listing_.current_dir);
    kolva::rescan_files(empty, true, true);
    EXPECT_EQ(empty.file_count, 0);
}

}  // namespace
