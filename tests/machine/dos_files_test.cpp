#include "machine/dos/dos_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "machine/host/machine.h"
#include "quiet_machine.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// A fresh host directory that is also the working directory while a test runs.
class DosFilesTest : public ::testing::Test {
  protected:
    // The attribute and size of a FindRecord, comparable with ==, so that a whole listing can be
    // checked against an expected map at once.
    struct FindRecordView {
        uint8_t attrib = 0;
        uint32_t size = 0;
        bool operator==(const FindRecordView&) const = default;
    };

    void SetUp() override { scratch_.enter(); }
    void write(const std::string& relative, const std::string& bytes) {
        scratch_.write(relative, bytes);
    }
    // DOS spelling of an absolute host path: drive, upper case, backslashes.
    std::string dos_absolute(const std::string& relative) const {
        std::string path = "A:" + (root_ / relative).string();
        std::replace(path.begin(), path.end(), '/', '\\');
        // The scratch root is put in upper case too, so such a path is found only if every
        // component down from the host's root is matched without regard to case.
        std::transform(path.begin(), path.end(), path.begin(), ::toupper);
        return path;
    }
    // Every DOS name of a search with its attribute and size.
    std::map<std::string, FindRecordView> list(const std::string& pattern, uint8_t attrib = 0x37) {
        // A map forgets the order of the search and folds repeated names into one entry; tests
        // that care about order call findfirst and findnext themselves.
        std::map<std::string, FindRecordView> names;
        machine::FindRecord record;
        for (bool ok = files_.findfirst(pattern.c_str(), attrib, &record); ok;
             ok = files_.findnext(&record))
            names[record.name] = {record.attrib, record.size};
        return names;
    }
    std::string read(const std::string& dos_name) {
        std::FILE* file = files_.fopen(dos_name.c_str(), "rb");
        // A text no test writes to a file, so a failed open can be told from an empty file.
        if (!file) return "<no file>";
        std::string bytes;
        // c is an int so that a byte of 0xff is not taken for EOF.
        for (int c; (c = std::fgetc(file)) != EOF;) bytes += char(c);
        std::fclose(file);
        return bytes;
    }

    test_support::ScratchDir scratch_{"dos_files_test"};
    // Refers into scratch_, which must therefore stay declared before it.
    const fs::path& root_ = scratch_.root();
    // One object serves a whole test, so a listing it keeps from one call can affect the next; the
    // tests that change a folder rely on this.
    machine::DosFiles files_;
};

TEST_F(DosFilesTest, NamesAreFoundInAnyCaseWithEitherSeparatorAndADrive) {
    write("Data/Sub/Pal.kcf", "palette");
    struct Case {
        std::string name;
        std::string host;  // relative to the test directory
    };
    const Case cases[] = {
        {"Data/Sub/Pal.kcf", "Data/Sub/Pal.kcf"},      // as given
        {"DATA/SUB/PAL.KCF", "Data/Sub/Pal.kcf"},      // every component in another case
        {"data\\sub\\pal.KCF", "Data/Sub/Pal.kcf"},    // backslashes
        {"data/Sub\\PAL.kcf", "Data/Sub/Pal.kcf"},     // mixed separators
        {"A:DATA\\SUB\\PAL.KCF", "Data/Sub/Pal.kcf"},  // a drive without a root: working dir
        {"DATA\\SUB\\.\\..\\SUB\\PAL.KCF", "Data/Sub/./../Sub/Pal.kcf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compared as text, not as resolved paths: the spelling with "." and ".." must keep both
        // components and correct only the case of the names.
        EXPECT_EQ(files_.host_path(c.name.c_str()), c.host);
        EXPECT_EQ(read(c.name), "palette");
        machine::DosStat st;
        ASSERT_EQ(files_.stat(c.name.c_str(), &st), 0);
        EXPECT_EQ(st.size, 7u);
        // Only the regular-file bit is expected; the host's permission bits must not show in the
        // mode.
        EXPECT_EQ(st.mode, 0x8000);
    }
    // A drive with a root is the host's root.
    EXPECT_EQ(files_.host_path(dos_absolute("Data/Sub/Pal.kcf").c_str()),
              (root_ / "Data/Sub/Pal.kcf").string());
    EXPECT_EQ(read(dos_absolute("Data/Sub/Pal.kcf")), "palette");
    EXPECT_EQ(files_.host_path("A:\\"), "/");
    // A bare drive means the working directory, while the empty name further down is an error.
    EXPECT_EQ(files_.host_path("A:"), ".");

    machine::DosStat st;
    ASSERT_EQ(files_.stat("DATA\\sub", &st), 0);
    EXPECT_EQ(st.mode, machine::dos_mode_directory);
    EXPECT_EQ(files_.stat("DATA\\MISSING.KCF", &st), -1);
    EXPECT_EQ(files_.stat("", &st), -1);
}

// Needs a host file system that tells case apart; on another the second write would replace the
// first file.
TEST_F(DosFilesTest, AnExactNameWinsOverOneThatOnlyMatchesWithoutCase) {
    write("pal.kcf", "lower");
    write("PAL.KCF", "upper");
    EXPECT_EQ(read("PAL.KCF"), "upper");
    EXPECT_EQ(read("pal.kcf"), "lower");
}

TEST_F(DosFilesTest, ANewFileIsCreatedUnderItsNameInTheDirectoryFound) {
    fs::create_directory(root_ / "Data");
    // The folder is found in another case, but the last component has no match and so keeps the
    // spelling given here.
    std::FILE* file = files_.fopen("DATA\\New.Kcf", "wt");
    ASSERT_NE(file, nullptr);
    std::fputs("new", file);
    std::fclose(file);
    EXPECT_TRUE(fs::exists(root_ / "Data/New.Kcf"));
    // An existing file written through another spelling is the same file.
    file = files_.fopen("data/NEW.KCF", "w");
    ASSERT_NE(file, nullptr);
    std::fputs("again", file);
    std::fclose(file);
    // A single entry proves that the second open reused New.Kcf; a new file NEW.KCF would make it
    // two.
    EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "Data"), fs::directory_iterator()), 1);
    EXPECT_EQ(read("Data/New.Kcf"), "again");

    EXPECT_EQ(files_.remove("DATA\\NEW.KCF"), 0);
    EXPECT_FALSE(fs::exists(root_ / "Data/New.Kcf"));
    EXPECT_EQ(files_.remove("DATA\\NEW.KCF"), -1);
}

TEST_F(DosFilesTest, ADirectoryIsNoFileToOpen) {
    fs::create_directory(root_ / "Sub");
    // The C library on Linux opens a directory for reading and fails only at the first read, so
    // the null has to come from DosFiles itself.
    EXPECT_EQ(files_.fopen("SUB", "rb"), nullptr);
}

TEST_F(DosFilesTest, TheSearchListsEveryEntryWithDotAndDotDot) {
    write("Dir/PAL.KCF", "12345");
    write("Dir/readme.txt", "");
    write("Dir/.hidden", "x");
    fs::create_directory(root_ / "Dir/Sub");
    // Folders carry attribute 0x10 and size 0, and a leading dot on the host becomes the hidden
    // bit 0x02.
    const std::map<std::string, FindRecordView> expected{
        {".", {0x10, 0}},          {"..", {0x10, 0}},      {"PAL.KCF", {0x00, 5}},
        {"readme.txt", {0x00, 0}}, {".hidden", {0x02, 1}}, {"Sub", {0x10, 0}},
    };
    for (const std::string& pattern : {std::string("Dir/*.*"), std::string("DIR\\*"),
                                       std::string("A:DIR\\*.*"), dos_absolute("Dir") + "\\*.*"}) {
        SCOPED_TRACE(pattern);
        EXPECT_EQ(list(pattern), expected);
    }
    // From inside the folder the patterns name no directory, so the same listing must come from
    // the working directory.
    fs::current_path(root_ / "Dir");
    EXPECT_EQ(list("*.*"), expected);
    EXPECT_EQ(list("A:*.*"), expected);
}

TEST_F(DosFilesTest, TheSearchFindsOnlyTheKindsItAsksFor) {
    write("Dir/PAL.KCF", "");
    write("Dir/.hidden", "");
    fs::create_directory(root_ / "Dir/Sub");
    // With no bits asked for, only the plain file is left: hidden files and folders need their own
    // bit in the mask.
    auto names = list("Dir/*.*", 0x00);
    EXPECT_EQ(names.size(), 1u);
    EXPECT_TRUE(names.count("PAL.KCF"));
    // The folder bit adds three entries to the plain file, and .hidden stays out because 0x02 is
    // not in the mask.
    EXPECT_EQ(list("Dir/*.*", 0x10).size(), 4u);  // ., .., Sub, PAL.KCF
}

TEST_F(DosFilesTest, ASearchThatFindsNothingFails) {
    machine::FindRecord record;
    EXPECT_FALSE(files_.findfirst("NOWHERE\\*.*", 0x37, &record));
    write("Dir/PAL.KCF", "");
    // PAL.KCF would match, yet the search fails: a pattern that picks by extension is refused, not
    // treated as a full listing.
    EXPECT_FALSE(files_.findfirst("Dir\\*.KCF", 0x37, &record));  // only whole listings
    EXPECT_FALSE(files_.findnext(&record));                       // no search was begun
}

TEST_F(DosFilesTest, TwoSearchesRunSideBySide) {
    write("A/ONE", "");
    write("B/TWO", "");
    machine::FindRecord a, b;
    ASSERT_TRUE(files_.findfirst("A\\*.*", 0x37, &a));
    // Begun while the first search is still open. The calls share one DosFiles, so the record
    // passed in is what tells the two searches apart.
    ASSERT_TRUE(files_.findfirst("B\\*.*", 0x37, &b));
    std::vector<std::string> from_a{a.name}, from_b{b.name};
    while (files_.findnext(&a)) from_a.push_back(a.name);
    while (files_.findnext(&b)) from_b.push_back(b.name);
    EXPECT_EQ(from_a, (std::vector<std::string>{".", "..", "ONE"}));
    EXPECT_EQ(from_b, (std::vector<std::string>{".", "..", "TWO"}));
    // A search that has run out goes on failing when asked again.
    EXPECT_FALSE(files_.findnext(&a));
}

TEST_F(DosFilesTest, LongHostNamesAreListedAndOpenedUnderShortAliases) {
    write("Dir/a_very_long_palette_name.kcf", "palette");
    write("Dir/a_very_long_other.kcf", "other!");
    write("Dir/thirteen_ch.k", "fits");    // 13 characters: fits the field as it is
    write("Dir/fourteen_chr.k", "alias");  // 14 characters: one too many
    write("Dir/a long name without extension", "plain");
    auto names = list("DIR\\*.*");
    // Aliases are numbered in the order of the host names.
    EXPECT_EQ(names.at("A_VERY~1.KCF"), (FindRecordView{0, 6}));
    // a_very_long_other.kcf sorts before a_very_long_palette_name.kcf, so it takes ~1 with its 6
    // bytes, and the palette gets ~2 with 7.
    EXPECT_EQ(names.at("A_VERY~2.KCF"), (FindRecordView{0, 7}));
    // Blanks are dropped before the stem is cut to six characters: "a long name" gives ALONGN, and
    // without an extension no dot follows.
    EXPECT_EQ(names.at("ALONGN~1"), (FindRecordView{0, 5}));
    EXPECT_TRUE(names.count("thirteen_ch.k"));
    EXPECT_EQ(names.at("FOURTE~1.K"), (FindRecordView{0, 5}));
    // Five files and the two dot entries.
    EXPECT_EQ(names.size(), 7u);
    EXPECT_EQ(list("DIR\\*.*"), names);  // the same aliases every time

    EXPECT_EQ(read("DIR\\A_VERY~2.KCF"), "palette");
    EXPECT_EQ(read("dir/a_very~1.kcf"), "other!");
    EXPECT_EQ(read("DIR\\ALONGN~1"), "plain");
    EXPECT_EQ(files_.host_path("DIR\\A_VERY~2.KCF"), "Dir/a_very_long_palette_name.kcf");
    machine::DosStat st;
    ASSERT_EQ(files_.stat("DIR\\A_VERY~2.KCF", &st), 0);
    EXPECT_EQ(st.size, 7u);
    EXPECT_EQ(files_.remove("DIR\\A_VERY~1.KCF"), 0);
    EXPECT_FALSE(fs::exists(root_ / "Dir/a_very_long_other.kcf"));
}

TEST_F(DosFilesTest, AnAliasNeverRepeatsANameOfTheDirectory) {
    write("Dir/LONGNA~1.KCF", "short");
    write("Dir/longname_of_a_palette.kcf", "long");
    write("Dir/a_very_long_directory_name/inner.kcf", "inner");
    auto names = list("DIR\\*.*");
    EXPECT_TRUE(names.count("LONGNA~1.KCF"));
    // The number ~1 belongs to a real file here, so the long name moves on to ~2; otherwise one of
    // the two files could not be opened.
    EXPECT_TRUE(names.count("LONGNA~2.KCF"));
    EXPECT_EQ(names.at("A_VERY~1").attrib, 0x10);
    EXPECT_EQ(read("DIR\\LONGNA~1.KCF"), "short");
    EXPECT_EQ(read("DIR\\LONGNA~2.KCF"), "long");
    EXPECT_EQ(read("DIR\\A_VERY~1\\INNER.KCF"), "inner");  // an alias inside a path
}

TEST_F(DosFilesTest, AliasesStayShortForManyLongNames) {
    for (int i = 0; i < 12; ++i) write("Dir/long_palette_number_" + std::to_string(i) + ".kcf", "");
    auto names = list("DIR\\*.*");
    EXPECT_EQ(names.size(), 14u);
    EXPECT_TRUE(names.count("LONG_P~9.KCF"));
    // The tenth alias gives up one more character of the stem for its second digit, which keeps
    // the part before the dot at eight.
    EXPECT_TRUE(names.count("LONG_~10.KCF"));
    // Eight characters, the dot and three of extension make 12.
    for (const auto& [name, record] : names) EXPECT_LE(name.size(), 12u) << name;
}

TEST_F(DosFilesTest, ANameHoldingABackslashIsListedAndOpenedUnderAnAlias) {
    write("Dir/pal\\b.kcf", "backslash");
    write("Dir/a\\b", "bare");
    auto names = list("DIR\\*.*");
    EXPECT_EQ(names.size(), 4u);
    // The name is short enough, but a backslash would be read as a separator, so it is dropped and
    // the alias stands in: pal\b becomes PALB~1.
    EXPECT_EQ(names.at("PALB~1.KCF"), (FindRecordView{0, 9}));
    EXPECT_EQ(names.at("AB~1"), (FindRecordView{0, 4}));
    EXPECT_EQ(read("DIR\\PALB~1.KCF"), "backslash");
    EXPECT_EQ(read("dir/ab~1"), "bare");
    EXPECT_EQ(files_.host_path("DIR\\PALB~1.KCF"), "Dir/pal\\b.kcf");
}

// A directory that changed within a tick of the file system's clock (at most two seconds where
// its times hold whole seconds) is read again at every look, so the kept listing is tried on
// one whose last change lies further back.
void wait_until_settled(const fs::path& dir) {
    for (;;) {
        struct stat st;
        ASSERT_EQ(::stat(dir.c_str(), &st), 0);
        timespec now;
        ::clock_gettime(CLOCK_REALTIME, &now);
        auto ms = [](const timespec& t) { return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000; };
        // Zero nanoseconds in both times are taken as the sign of a clock that holds whole
        // seconds.
        const bool whole_seconds = st.st_mtim.tv_nsec == 0 && st.st_ctim.tv_nsec == 0;
        // For a last change at exactly 100 s the wait ends once the clock is past 102.1 s; with
        // finer times 50 ms are enough.
        if (ms(now) > std::max(ms(st.st_mtim), ms(st.st_ctim)) + (whole_seconds ? 2100 : 50))
            return;
        ::usleep(20000);
    }
}

TEST_F(DosFilesTest, TheAliasesFollowTheFolderWhenItChanges) {
    write("Dir/a_long_palette_name.kcf", "old");
    // Without this wait the first look might not keep its listing, and the test would not show
    // that a kept one is given up after a change.
    wait_until_settled(root_ / "Dir");
    EXPECT_EQ(read("DIR\\A_LONG~1.KCF"), "old");
    EXPECT_TRUE(list("DIR\\*.*").count("A_LONG~1.KCF"));

    write("Dir/a_long_new_palette.kcf", "new");  // sorts first: the numbers move on
    EXPECT_EQ(read("DIR\\A_LONG~1.KCF"), "new");
    EXPECT_EQ(read("DIR\\A_LONG~2.KCF"), "old");
    EXPECT_EQ(list("DIR\\*.*").size(), 4u);

    fs::remove(root_ / "Dir/a_long_new_palette.kcf");
    EXPECT_EQ(read("DIR\\A_LONG~1.KCF"), "old");
    // The number has no file any more, so an alias from the earlier listing must not still open
    // one.
    EXPECT_EQ(read("DIR\\A_LONG~2.KCF"), "<no file>");
}

// Two changes within one tick of the file system's clock leave its times as they are, so only a
// listing read a whole tick after the last change is kept: the second change of the same tick is
// then seen at the next look.
struct SettleCase {
    const char* name;
    // The folder's modification and status change times, and the moment its listing was read, each
    // as seconds and nanoseconds.
    timespec modified, changed, read_at;
    bool settled;
};

class ListingSettled : public ::testing::TestWithParam<SettleCase> {};

TEST_P(ListingSettled, OnlyAfterAWholeTickOfTheFolderClock) {
    const SettleCase& c = GetParam();
    EXPECT_EQ(machine::listing_settled(c.modified, c.changed, c.read_at), c.settled);
}

// With fine times a read 5 ms after the change is too early and one 30 ms after is enough; with
// whole seconds 1.5 s is too early and 2.5 s is enough. A modification time of 90 s does not help
// when the status changed at 100.5 s.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListingSettled,
    ::testing::Values(
        SettleCase{"FineClockWithinATick",
                   {100, 500'000'000},
                   {100, 500'000'000},
                   {100, 505'000'000},
                   false},
        SettleCase{"FineClockAWholeTickLater",
                   {100, 500'000'000},
                   {100, 500'000'000},
                   {100, 530'000'000},
                   true},
        SettleCase{
            "TheLaterOfTheTwoTimesCounts", {90, 1}, {100, 500'000'000}, {100, 505'000'000}, false},
        SettleCase{"WholeSecondsWithinTwoSeconds", {100, 0}, {100, 0}, {101, 500'000'000}, false},
        SettleCase{"WholeSecondsTwoSecondsLater", {100, 0}, {100, 0}, {102, 500'000'000}, true},
        SettleCase{"AChangeAfterTheRead",
                   {100, 500'000'000},
                   {100, 500'000'000},
                   {100, 400'000'000},
                   false}),
    [](const ::testing::TestParamInfo<SettleCase>& param) { return param.param.name; });

TEST_F(DosFilesTest, AFolderReachedByManyPathsHasTheSameAliases) {
    write("Dir/a_long_palette_name.kcf", "palette");
    // The link points back to its own folder, so any number of LOOP components still ends in Dir,
    // and each step has to be resolved without regard to case.
    fs::create_directory_symlink(".", root_ / "Dir/Loop");
    wait_until_settled(root_ / "Dir");
    for (const char* path : {"dir\\A_LONG~1.KCF", "dir\\loop\\a_long~1.kcf",
                             "DIR/LOOP/loop/Loop/LOOP/loop/A_LONG~1.KCF"})
        EXPECT_EQ(read(path), "palette") << path;
    EXPECT_EQ(list("DIR\\LOOP\\LOOP\\*.*"), list("DIR\\*.*"));
}

TEST(DosNamesTest, AliasesOfManyNamesAreShortAndNeverRepeat) {
    struct Case {
        const char* what;
        std::vector<std::string> hosts;
        std::map<std::size_t, std::string> expected;  // index into hosts: its alias
    };
    // Numbers are padded to five digits so that sorting the names as text keeps them in counting
    // order; index 9 is then the tenth name.
    auto numbered = [](const std::string& stem, int count, const std::string& ext) {
        std::vector<std::string> hosts;
        for (int i = 0; i < count; ++i) {
            char number[12];  // room for any int
            std::snprintf(number, sizeof number, "%05d", i);
            hosts.push_back(stem + number + ext);
        }
        return hosts;
    };
    // Each further digit costs the stem a character: index 8 gives A_LONG~9, index 9 A_LON~10 and
    // index 99 A_LO~100. A name with nothing usable in its stem, such as one all of dots, gets "_"
    // instead.
    std::vector<Case> cases{
        {"one stem, numbers of every width",
         numbered("a_long_palette_", 1200, ".kcf"),
         {{0, "A_LONG~1.KCF"},
          {8, "A_LONG~9.KCF"},
          {9, "A_LON~10.KCF"},
          {98, "A_LON~99.KCF"},
          {99, "A_LO~100.KCF"},
          {999, "A_L~1000.KCF"},
          {1199, "A_L~1200.KCF"}}},
        {"stems that part after five characters", numbered("abcdef_", 30, ".kcf"), {}},
        {"names taken by the directory itself",
         {"LONG_N~1.KCF", "LONG_~10.KCF", "long_name_one.kcf", "long_name_two.kcf"},
         {{2, "LONG_N~2.KCF"}, {3, "LONG_N~3.KCF"}}},
        {"no stem, no extension, a long extension",
         {"..............", "_____________.palette", "nodot_but_long_enough"},
         {{0, "_~1"}, {1, "______~1.PAL"}, {2, "NODOT_~1"}}},
    };
    std::vector<std::string> mixed = numbered("abcdeg_", 30, ".kcf");
    // Both stems shrink to ABCDE once the number has two digits, so ABCDE~10 could come up for
    // either. No aliases are listed for this case; the loop below checks that none repeats.
    cases[1].hosts.insert(cases[1].hosts.end(), mixed.begin(), mixed.end());
    for (Case& c : cases) {
        // The indexes in expected count in this sorted order.
        std::sort(c.hosts.begin(), c.hosts.end());
        std::vector<machine::DosName> names = machine::dos_names_of(c.hosts);
        // The two extra names come first, so the alias of hosts[i] is at i + 2.
        ASSERT_EQ(names.size(), c.hosts.size() + 2) << c.what;
        std::set<std::string> seen;
        for (std::size_t i = 0; i < c.hosts.size(); ++i) {
            const machine::DosName& n = names[i + 2];
            EXPECT_EQ(n.host, c.hosts[i]) << c.what;
            EXPECT_LE(n.dos.size(), 12u) << c.what << ": " << n.dos;
            // Lookups ignore case, so two names that differ only in case would count as a repeat.
            std::string key = n.dos;
            std::transform(key.begin(), key.end(), key.begin(), ::toupper);
            EXPECT_TRUE(seen.insert(key).second) << c.what << ": " << n.dos << " repeats";
            if (auto it = c.expected.find(i); it != c.expected.end()) {
                EXPECT_EQ(n.dos, it->second) << c.what << ": " << n.host;
            }
        }
    }
}

TEST_F(DosFilesTest, TheWorkingDirectoryIsReportedInDosStyle) {
    fs::create_directories(root_ / "Sub");
    fs::current_path(root_ / "Sub");
    // The host's case is kept here, unlike in dos_absolute.
    std::string expected = "A:" + (root_ / "Sub").string();
    std::replace(expected.begin(), expected.end(), '/', '\\');

    char buffer[256];
    ASSERT_TRUE(files_.getcwd(buffer, sizeof buffer));
    EXPECT_EQ(std::string(buffer), expected);
    ASSERT_TRUE(files_.getcwd(buffer, expected.size() + 1));  // just fits with its zero
    EXPECT_EQ(std::string(buffer), expected);

    // Filled with a mark so that a write by the failing call would show.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_FALSE(files_.getcwd(buffer, expected.size()));
    EXPECT_EQ(buffer[0], '#');  // nothing written when it does not fit

    fs::current_path("/");
    ASSERT_TRUE(files_.getcwd(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "A:\\");
    EXPECT_EQ(list("*.*").count(".."), 1u);  // the root lists "." and ".." too
}

TEST(CommandProcessorTest, RunsTheUsersShellAndReturnsItsStatus) {
    test_support::ScratchDir scratch("command_processor_test");
    const fs::path& dir = scratch.root();
    fs::path shell = dir / "shell";
    fs::path mark = dir / "ran";
    // The script records how many arguments it got and ends with 7, a status that would hardly
    // come from anything but this script.
    std::ofstream(shell) << "#!/bin/sh\necho \"$#\" > '" << mark.string() << "'\nexit 7\n";
    fs::permissions(shell, fs::perms::owner_all);
    const char* old_shell = std::getenv("SHELL");
    // Copied now, because setenv may make the pointer from getenv invalid.
    std::string saved = old_shell ? old_shell : "";
    ::setenv("SHELL", shell.c_str(), 1);
    // Without a terminal the shell opens in the desktop's terminal emulator: here one that
    // runs the command it is given in place.
    fs::path emulator = dir / "x-terminal-emulator";
    // Drops its first argument and becomes the command in the rest, so the shell's status comes
    // back as the emulator's own.
    std::ofstream(emulator) << "#!/bin/sh\nshift\nexec \"$@\"\n";
    fs::permissions(emulator, fs::perms::owner_all);
    const std::string saved_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (dir.string() + ":" + saved_path).c_str(), 1);

    machine::Machine m(test_support::quiet_config());
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(m.run_command_processor("command"), 7);
    std::ifstream in(mark);
    std::string arguments;
    in >> arguments;
    EXPECT_EQ(arguments, "0");  // the shell got no command text
    // Removed so that the file can exist again only if the next call runs the shell.
    fs::remove(mark);
    // Text that is more than the command processor's name is refused with -1 and never reaches the
    // host's shell.
    EXPECT_EQ(m.run_command_processor("ls; rm -rf x"), -1);
    EXPECT_FALSE(fs::exists(mark));

    // A shell that is no program is not run, and that is said.
    ::setenv("SHELL", (dir / "missing").c_str(), 1);
    EXPECT_EQ(m.run_command_processor("COMMAND.COM"), -1);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("the shell `" + (dir / "missing").string() + "' ($SHELL) is no program"),
              std::string::npos)
        << said;

    ::setenv("PATH", saved_path.c_str(), 1);
    // Put back for tests that run later in the same process; a variable that was not set before is
    // removed, not left empty.
    if (old_shell)
        ::setenv("SHELL", saved.c_str(), 1);
    else
        ::unsetenv("SHELL");
}

}  // namespace
