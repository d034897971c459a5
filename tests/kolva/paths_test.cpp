/*
 * Exercises the helpers that take path text apart, join it and test it, and the calls that move a
 * listing's current directory. The first tests need only strings and a caller's buffer, because
 * those helpers work on the text alone. The later ones share a fixture with a small real directory
 * tree, since there the answer can depend on what exists on disk. Tables of cases pin the rules
 * for separators, drive letters and empty names, and boundary lengths pin what happens when a
 * result doesn't fit.
 */
#include "kolva/files/paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "kolva/files/dir_reader.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

struct ParentCase {
    const char* path;
    const char* parent;
};

class ParentPathTest : public ::testing::TestWithParam<ParentCase> {};

// The result is purely textual: the name after the last separator or drive colon is cut off, and
// where there is none to cut, ".." is added. None of the paths has to exist.
TEST_P(ParentPathTest, GivesTheParentDirectory) {
    char out[kolva::path_size];
    ASSERT_TRUE(kolva::parent_path(out, sizeof out, GetParam().path));
    EXPECT_STREQ(out, GetParam().parent);
}

// The separator stays only when it marks a root: "A:\DATA" gives "A:\", because "A:" alone would
// mean the drive's current directory. A path ending in a separator comes back unchanged. A final
// "." becomes "..", while a final ".." gets another "/.." behind it.
INSTANTIATE_TEST_SUITE_P(
    Paths, ParentPathTest,
    ::testing::Values(ParentCase{"A:\\DATA\\SUB", "A:\\DATA"},
                      ParentCase{"A:\\DATA/SUB", "A:\\DATA"}, ParentCase{"A:\\DATA", "A:\\"},
                      ParentCase{"A:\\", "A:\\"}, ParentCase{"A:\\DATA\\", "A:\\DATA\\"},
                      ParentCase{"/NAME", "/"}, ParentCase{"A:NAME", "A:"},
                      ParentCase{"A:", "A:.."}, ParentCase{"A:..", "A:../.."},
                      ParentCase{"X/.", "X/.."}, ParentCase{"X/..", "X/../.."},
                      ParentCase{"NAME", "NAME/.."}, ParentCase{"", "./.."},
                      ParentCase{"..", "../.."},
                      // the last "/" decides over a later backslash
                      ParentCase{"A:\\D/E\\F", "A:\\D"}, ParentCase{"A:.", "A:.."}));

TEST(ParentPath, RefusesAParentThatDoesNotFit) {
    // With "/.." appended, 76 characters give the longest parent that fits: 79 and the zero.
    std::string fits(76, 'x');
    char out[kolva::path_size];
    ASSERT_TRUE(kolva::parent_path(out, sizeof out, fits.c_str()));
    EXPECT_EQ(std::string(out), fits + "/..");
    // 77 + 3 = 80 characters leave no room for the terminating zero; 78 is one further past the
    // limit.
    for (std::size_t length : {77, 78}) {
        std::string path(length, 'x');
        // Refilled each round, so the empty string below must come from this call and not from the
        // refusal before it.
        std::memset(out, '#', sizeof out);
        EXPECT_FALSE(kolva::parent_path(out, sizeof out, path.c_str())) << length;
        EXPECT_STREQ(out, "");
    }
}

// The suffix is given in lower case and includes its dot, so "KCF" alone doesn't match. A name
// that is nothing but the suffix does.
TEST(NameHelpers, SuffixIgnoresTheCaseOfTheName) {
    struct Case {
        const char* name;
        const char* suffix;
        bool expected;
    } cases[] = {
        {"X.KCF", ".kcf", true}, {"pic.Mag", ".mag", true}, {"X.KC", ".kcf", false},
        {".kcf", ".kcf", true},  {"KCF", ".kcf", false},    {"X.KCF.TXT", ".kcf", false},
        {"", ".kcf", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kolva::has_suffix(c.name, c.suffix), c.expected) << c.name;
}

TEST(NameHelpers, LowerNameChangesOnlyCapitalLetters) {
    // "@", "[", "`" and "{" are the direct neighbours of the two letter ranges, so an off-by-one
    // in the range test would show here.
    char text[] = "A:\\DATA\\PAL.KCF @[`{\x83\x5cZ";
    kolva::lower_name(text);
    EXPECT_STREQ(text, "a:\\data\\pal.kcf @[`{\x83\x5cz");
}

// No separator is added after an existing one, after a drive colon or to an empty path.
TEST(SearchPattern, AddsOneSeparatorAndTheWildcards) {
    struct Case {
        const char* path;
        const char* pattern;
    } cases[] = {
        {"A:\\DATA", "A:\\DATA\\*.*"},
        {"A:\\", "A:\\*.*"},
        {"A:", "A:*.*"},
        {"", "*.*"},
        {"DIR/", "DIR/*.*"},
        {"A:\\DATA/SUB", "A:\\DATA/SUB\\*.*"},
        {"..", "..\\*.*"},
        // 0x83 0x5c is one double-byte character whose second byte is a backslash
        {"A:\\\x83\x5c", "A:\\\x83\x5c\\*.*"},
        {"A:\\\x83\x41\\", "A:\\\x83\x41\\*.*"},
    };
    for (const Case& c : cases) {
        char out[96];
        ASSERT_TRUE(kolva::search_pattern(c.path, out, sizeof out)) << c.path;
        EXPECT_STREQ(out, c.pattern) << c.path;
    }
    // "A:\DATA" with its zero fills these 8 bytes exactly, so it is the added "\*.*" that doesn't
    // fit.
    char small[8];
    EXPECT_FALSE(kolva::search_pattern("A:\\DATA", small, sizeof small));
}

// A machine, a list block and a host directory that is the working directory.
class PathsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scratch_.enter();
        fs::create_directories(root_ / "DATA/SUB");
        // An existing path that is not a directory; the temporary stream closes the file at the
        // end of the statement.
        std::ofstream(root_ / "DATA/PAL.KCF") << "x";
    }
    test_support::ScratchDir scratch_{"kolva_paths_test"};
    // Members are initialised in the order of declaration: this reference needs scratch_ before
    // it, and listing_ needs machine_ and block_.
    const fs::path& root_ = scratch_.root();
    machine::Machine machine_;
    machine::FarPtr block_{};
    kolva::FileListing listing_{machine_, block_};
};

// The separator added is "/", even behind a path written with backslashes. Unlike in
// search_pattern, an empty directory gets one too.
TEST_F(PathsTest, EntryPathJoinsWithOneSeparator) {
    struct Case {
        const char* dir;
        const char* joined;
    } cases[] = {
        {"A:\\", "A:\\PAL.KCF"}, {"A:\\DATA", "A:\\DATA/PAL.KCF"},
        {"A:", "A:PAL.KCF"},     {"DATA/", "DATA/PAL.KCF"},
        {"", "/PAL.KCF"},        {"A:\\DATA\\", "A:\\DATA\\PAL.KCF"},
    };
    for (const Case& c : cases) {
        std::strcpy(listing_.current_dir, c.dir);
        char out[kolva::path_size];
        ASSERT_TRUE(kolva::entry_path(listing_, out, sizeof out, "PAL.KCF")) << c.dir;
        EXPECT_STREQ(out, c.joined);
    }
}

TEST_F(PathsTest, EntryPathRefusesAJoinedNameThatDoesNotFit) {
    // 70 + 1 separator + 8 = 79 characters, which with the zero fill the buffer.
    std::string dir(70, 'd');
    std::strcpy(listing_.current_dir, dir.c_str());
    char out[kolva::path_size];
    ASSERT_TRUE(kolva::entry_path(listing_, out, sizeof out, "ABCDEFGH"));    // 79 characters
    EXPECT_FALSE(kolva::entry_path(listing_, out, sizeof out, "ABCDEFGHI"));  // 80
    EXPECT_FALSE(kolva::entry_path(listing_, out, sizeof out, "ABCDEFGH.K"));
    EXPECT_STREQ(out, "");
}

// Some paths are judged by their form alone and so count as directories even when nothing is
// there; the rest are looked up, regardless of case and of the kind of separator.
TEST_F(PathsTest, IsDirectory) {
    struct Case {
        const char* path;
        bool expected;
    } cases[] = {
        {"A:", true},
        {"Q:", true},  // a bare drive, even one that is not there
        {"A:\\", true},
        {"Q:/", true},  // the root of a drive
        {"/", true},
        {"\\", true},  // a root
        {"ZZ\\", true},
        {"ZZ/", true},  // three characters ending with a separator: taken without asking
        {"ZZZ/", false},
        {"DATA", true},
        {"data\\sub", true},      // asked of the system
        {"DATA/PAL.KCF", false},  // a file
        {"MISSING", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kolva::is_directory(machine_, c.path), c.expected) << c.path;
}

// 0 means taken, 1 refused; a refusal leaves current_dir as it was.
TEST_F(PathsTest, SetDirectoryTakesOnlyDirectoriesAsTyped) {
    std::strcpy(listing_.current_dir, "A:");
    EXPECT_EQ(kolva::set_directory(listing_, "A:"), 0);
    EXPECT_EQ(kolva::set_directory(listing_, "data\\Sub"), 0);
    EXPECT_STREQ(listing_.current_dir, "data\\Sub");  // kept as it was typed
    EXPECT_EQ(kolva::set_directory(listing_, "DATA/PAL.KCF"), 1);
    EXPECT_EQ(kolva::set_directory(listing_, "MISSING"), 1);
    EXPECT_STREQ(listing_.current_dir, "data\\Sub");
    // The current directory itself is taken without asking, even when it has gone meanwhile.
    std::strcpy(listing_.current_dir, "GONE");
    EXPECT_EQ(kolva::set_directory(listing_, "GONE"), 0);
    EXPECT_EQ(kolva::set_directory(listing_, "gone"), 1);  // another spelling is asked
    EXPECT_STREQ(listing_.current_dir, "GONE");
    std::strcpy(listing_.current_dir, "data\\Sub");

    // A directory whose path does not fit the buffer is refused like a file.
    std::string deep = "DATA";
    // Each round adds 18 characters to the first 4, so the loop ends at 94, well past the 79 that
    // fit.
    while (deep.size() < 90) {
        deep += "/LONGDIRECTORYNAME";
        fs::create_directories(root_ / deep);
    }
    // Shows that the directory is really there, so that the refusal below can only be due to its
    // length.
    ASSERT_TRUE(kolva::is_directory(machine_, deep.c_str()));
    EXPECT_EQ(kolva::set_directory(listing_, deep.c_str()), 1);
    EXPECT_STREQ(listing_.current_dir, "data\\Sub");
}

// A relative name without a separator has nothing to cut, so going up from "DATA" appends "/.."
// instead of giving an empty path.
TEST_F(PathsTest, GoUpWalksToTheParent) {
    std::strcpy(listing_.current_dir, "DATA/SUB");
    EXPECT_EQ(kolva::go_up(listing_), 0);
    EXPECT_STREQ(listing_.current_dir, "DATA");
    EXPECT_EQ(kolva::go_up(listing_), 0);
    EXPECT_STREQ(listing_.current_dir, "DATA/..");
    std::strcpy(listing_.current_dir, "A:\\");
    EXPECT_EQ(kolva::go_up(listing_), 0);  // the root stays the root
    EXPECT_STREQ(listing_.current_dir, "A:\\");
}

}  // namespace
