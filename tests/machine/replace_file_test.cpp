// Replacing a host file: the temporary files a writer holds while it writes, which cleaning
// leaves alone, and a replacement that writes nothing over a file that changed since it was read.
#include "machine/host/replace_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "scratch_dir.h"

namespace machine {
namespace {

namespace fs = std::filesystem;

// The leading true says that the file exists, which keeps an empty file apart from a missing one.
FileContents contents(const std::string& text) {
    return {true, {text.begin(), text.end()}};
}

// A replacement of `path` by `text`, with `options`.
Replaced replace_with(const std::string& path, const std::string& text, std::string& error,
                      const ReplaceOptions& options = {}) {
    // A short write returns false, which tells replace_file that the new contents are incomplete.
    auto write = [&](std::FILE* file) {
        return std::fwrite(text.data(), 1, text.size(), file) == text.size();
    };
    return replace_file(path, ".t.XXXXXX", write, error, options);
}

// Counts the entries directly in the directory, whatever their names, so a forgotten temporary
// file shows up.
std::size_t files_in(const test_support::ScratchDir& dir) {
    return std::size_t(std::distance(fs::directory_iterator(dir.root()), fs::directory_iterator()));
}

TEST(HeldFiles, CleaningRemovesOnlyTheFilesNobodyHolds) {
    test_support::ScratchDir dir("held");
    const std::string left = dir.write(".t.Left01", "left by a writer that stopped");
    std::string held = dir.path(".t.XXXXXX");
    // held goes in as a pattern and serves afterwards as the path of the created file. The file
    // counts as held for as long as fd stays open.
    const int fd = create_held_file(held);
    ASSERT_GE(fd, 0);
    // The listing goes by name prefix and includes the held file; only the removal below tells
    // held from free.
    EXPECT_EQ(stale_files(dir.path(), ".t.").size(), 2u);
    remove_stale_files(dir.path(), ".t.");
    EXPECT_FALSE(fs::exists(left)) << "a file nobody holds stays";
    EXPECT_TRUE(fs::exists(held)) << "a file its writer holds was removed";
    ::close(fd);
    remove_stale_files(dir.path(), ".t.");
    EXPECT_FALSE(fs::exists(held)) << "the writer has let it go";
}

// The writer's own descriptor, and one kept through a link of the file, hold it: a file in the
// place of the held file's name is another file, which cleaning removes.
TEST(HeldFiles, AFileHeldUnderAnotherNameIsHeldUnderEvery) {
    test_support::ScratchDir dir("held");
    std::string held = dir.path(".t.XXXXXX");
    const int fd = create_held_file(held);
    ASSERT_GE(fd, 0);
    const std::string linked = dir.path(".t.Linked");
    ASSERT_EQ(::link(held.c_str(), linked.c_str()), 0);
    // The hold belongs to the file and not to the name it was created under, so asking through the
    // second link fails while fd is open.
    EXPECT_LT(hold_if_free(linked), 0);
    remove_stale_files(dir.path(), ".t.");
    EXPECT_TRUE(fs::exists(linked));
    ::close(fd);
    // Closing fd was enough to let the file go; the new descriptor is itself a hold and has to be
    // closed as well.
    const int now = hold_if_free(linked);
    EXPECT_GE(now, 0);
    ::close(now);
}

struct ExpectedCase {
    const char* name;
    // A case without a file must expect Replaced::yes, because the test builds a string from this
    // pointer for any other result.
    const char* on_disk;  // nullptr: no file
    bool expected_exists;
    // Not used when expected_exists is false.
    const char* expected;
    Replaced result;
};
void PrintTo(const ExpectedCase& c, std::ostream* out) {
    *out << c.name;
}

class ReplaceExpected : public ::testing::TestWithParam<ExpectedCase> {};

// The file is written only while it holds what its writer last read or wrote; a file that is
// gone holds nothing to lose and is made anew.
TEST_P(ReplaceExpected, WritesOnlyOverWhatItExpects) {
    const ExpectedCase& c = GetParam();
    test_support::ScratchDir dir("expect");
    const std::string path = dir.path("c.kcf");
    const FileContents expected =
        c.expected_exists ? contents(c.expected) : FileContents{false, {}};
    // Each case runs twice in the same directory. With a second link the file has to be written in
    // place, since putting a new file under the name would leave the twin with the old bytes.
    // Cases without a file on disk get no twin in either round.
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "two links, written in place" : "one link, replaced");
        if (c.on_disk) dir.write("c.kcf", c.on_disk);
        if (linked && c.on_disk) fs::create_hard_link(path, dir.path("twin.kcf"));
        std::string error;
        const Replaced result =
            replace_with(path, "new bytes", error, {linked ? ".b.XXXXXX" : "", &expected});
        EXPECT_EQ(result, c.result) << error;
        // A refused replacement must leave the bytes on disk as they were.
        const std::string want = c.result == Replaced::yes ? "new bytes" : c.on_disk;
        EXPECT_EQ(dir.read("c.kcf"), want);
        if (linked && c.on_disk) {
            EXPECT_EQ(dir.read("twin.kcf"), want);
        }
        if (c.result == Replaced::changed) {
            EXPECT_EQ(error, "another program changed it");
        }
        // The file itself, plus the twin if one was made; a leftover .t. or .b. file would raise
        // the count.
        EXPECT_EQ(files_in(dir), std::size_t(linked && c.on_disk ? 2 : 1)) << "a file was left";
        // Removing a missing path is no error, so this also serves the rounds without a twin.
        fs::remove(dir.path("twin.kcf"));
        // The next round must again start with no file; where the case has one, the write at the
        // top of the loop restores its bytes.
        if (!c.on_disk) fs::remove(path);
    }
}

// "odd bytes" and "old bytes" are both nine characters long, so comparing sizes alone would miss
// that change. In made_meanwhile the writer expects no file, and one that has appeared counts as
// changed.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceExpected,
    ::testing::Values(
        ExpectedCase{"unchanged", "old bytes", true, "old bytes", Replaced::yes},
        ExpectedCase{"changed_same_size", "odd bytes", true, "old bytes", Replaced::changed},
        ExpectedCase{"changed_size", "older bytes", true, "old bytes", Replaced::changed},
        ExpectedCase{"gone", nullptr, true, "old bytes", Replaced::yes},
        ExpectedCase{"still_missing", nullptr, false, "", Replaced::yes},
        ExpectedCase{"made_meanwhile", "another's", false, "", Replaced::changed}),
    [](const auto& test) { return std::string(test.param.name); });

// The expected contents decide what a missing file means: same if none was expected, gone if bytes
// were. "bytez" differs at equal length, and "byte" is only a prefix of what is on disk.
TEST(ReplaceFile, CompareFileTellsTheSameBytesAFileGoneAndAnyOther) {
    test_support::ScratchDir dir("contents");
    const FileContents none{};
    EXPECT_EQ(compare_file(dir.path("missing"), none), OnDisk::same);
    EXPECT_EQ(compare_file(dir.path("missing"), contents("bytes")), OnDisk::gone);
    dir.write("f", "bytes");
    EXPECT_EQ(compare_file(dir.path("f"), contents("bytes")), OnDisk::same);
    EXPECT_EQ(compare_file(dir.path("f"), contents("bytez")), OnDisk::other);
    EXPECT_EQ(compare_file(dir.path("f"), contents("byte")), OnDisk::other);
    EXPECT_EQ(compare_file(dir.path("f"), none), OnDisk::other);
    // The relative target is resolved from the link's own directory, so it reaches f, and the
    // comparison follows it.
    fs::create_symlink("f", dir.path("link"));
    EXPECT_EQ(compare_file(dir.path("link"), contents("bytes")), OnDisk::same);
    fs::create_directory(dir.path("folder"));
    EXPECT_EQ(compare_file(dir.path("folder"), none), OnDisk::other);
    // Opening a FIFO for reading normally blocks until a writer comes, which would hang the test.
    // Expecting empty contents also shows that a FIFO does not pass for an empty file.
    ASSERT_EQ(::mkfifo(dir.path("fifo").c_str(), 0600), 0);
    EXPECT_EQ(compare_file(dir.path("fifo"), contents("")), OnDisk::other)
        << "a FIFO is never opened";
}

}  // namespace
}  // namespace machine
