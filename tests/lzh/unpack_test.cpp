/*
 * Checks that LZH archives unpack into a new folder, that a refused archive leaves nothing behind,
 * and that the helpers for an entry's stored name and its path give the right text. The Unpack
 * tests run the same contents through each header level of LzhWriter, and the Refused tests run a
 * table of bad archives, each with the words its error must hold. Both compare the whole scratch
 * tree with an exact set, so a file that lands beside the target folder is noticed too.
 */
#include "lzh/unpack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "lzh/entry_path.h"
#include "lzh/stored_name.h"
#include "lzh_writer.h"
#include "scratch_dir.h"

namespace lzh {
namespace {

namespace fs = std::filesystem;
using test_support::LzhWriter;
using test_support::ScratchDir;

// Every name in the scratch folder, relative to it, folders ending in '/'.
std::set<std::string> tree(const ScratchDir& dir) {
    // A set makes the comparison independent of the order in which the file system lists the
    // folder.
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir.root()))
        names.insert(entry.path().lexically_relative(dir.root()).string() +
                     (entry.is_directory() ? "/" : ""));
    return names;
}

// The parameter is the header level given to LzhWriter.
class Unpack : public ::testing::TestWithParam<int> {
  protected:
    // Writes the archive as doll.lzh and unpacks it into doll/.
    bool unpack_archive(const std::string& bytes, const Bounds& bounds = {}) {
        // The archive lies in the scratch folder itself, so "doll.lzh" belongs to every tree
        // expected after a call.
        dir.write("doll.lzh", bytes);
        return unpack(dir.path("doll.lzh"), dir.path("doll"), error, bounds);
    }
    ScratchDir dir;
    std::string error;
};

TEST_P(Unpack, FilesAndFoldersComeOutAsTheyWent) {
    const std::string cel(70000, '\x5a');  // more than one read of the library
    ASSERT_TRUE(unpack_archive(LzhWriter(GetParam())
                                   .file("doll.cnf", "%doll.kcf\n#1 body.cel *0 :0\n")
                                   .file("cels/body.cel", cel)
                                   .folder("extra")
                                   .file("empty.txt", "")
                                   .bytes()))
        << error;
    // "doll/cels/" has no entry of its own and must be made for body.cel, while "doll/extra/"
    // comes from a folder entry alone.
    EXPECT_EQ(tree(dir),
              (std::set<std::string>{"doll.lzh", "doll/", "doll/doll.cnf", "doll/cels/",
                                     "doll/cels/body.cel", "doll/extra/", "doll/empty.txt"}));
    EXPECT_EQ(dir.read("doll/doll.cnf"), "%doll.kcf\n#1 body.cel *0 :0\n");
    EXPECT_EQ(dir.read("doll/cels/body.cel"), cel);
    // The mask keeps the owner's three bits; those of group and others are not compared.
    EXPECT_EQ(fs::status(dir.path("doll")).permissions() & fs::perms::owner_all,
              fs::perms::owner_all);
}

INSTANTIATE_TEST_SUITE_P(Levels, Unpack, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& level) {
                             return "Level" + std::to_string(level.param);
                         });

// One row of the table of refusals. The archive is made by a function because some rows need the
// scratch folder's path, which is known only when the test runs; lambdas without captures convert
// to this pointer.
struct Refusal {
    const char* name;
    std::string (*archive)(const std::string& dir);  // of the scratch folder's path
    const char* says;
    Bounds bounds{};
};

class Refused : public ::testing::TestWithParam<Refusal> {
  protected:
    ScratchDir dir;
};

// An archive cut anywhere past its first entry's header: in a header or in the data.
std::string cut(const std::string& archive, std::size_t by) {
    // The size by must not exceed the archive's, or the subtraction wraps and substr keeps
    // everything. Cutting 4 from two_files() takes the closing zero and three of the eight bytes
    // of b.cel, leaving five.
    return archive.substr(0, archive.size() - by);
}
// Two entries with 4 + 8 = 12 bytes of data: just past the bounds of 10 bytes and of 1 entry used
// in the table.
std::string two_files() {
    return LzhWriter(2).file("a.cel", "aaaa").file("b.cel", "bbbbbbbb").bytes();
}

// Nothing is written, in the folder, beside it or where a name points, and the refusal names
// the entry and why.
TEST_P(Refused, LeavesNothingBehind) {
    const Refusal& c = GetParam();
    dir.write("doll.lzh", c.archive(dir.path()));
    std::string error;
    EXPECT_FALSE(unpack(dir.path("doll.lzh"), dir.path("doll"), error, c.bounds));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_NE(error.find("nothing was unpacked"), std::string::npos) << error;
    // The set must match exactly, so good entries ahead of the bad one may not stay either, nor an
    // empty target folder.
    EXPECT_EQ(tree(dir), std::set<std::string>{"doll.lzh"});
}

// The name of each row becomes part of the test's name, so it must be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, Refused,
    ::testing::Values(
        Refusal{"ClimbsOut",
                [](const std::string&) {
                    // The good a.cel comes first, so the refusal has to cover an entry that was
                    // fine by itself.
                    return LzhWriter(2).file("a.cel", "a").file("../x", "x").bytes();
                },
                "entry `../x' lies outside the archive's folder"},
        Refusal{
            "ClimbsOutFromAFolder",
            [](const std::string&) { return LzhWriter(0).file("cels\\..\\..\\x", "x").bytes(); },
            "entry `cels/../../x' lies outside"},
        Refusal{"Absolute",
                [](const std::string& dir) { return LzhWriter(1).file(dir + "/x", "x").bytes(); },
                "lies outside"},
        Refusal{"AbsoluteFolder",
                [](const std::string& dir) { return LzhWriter(2).folder(dir + "/x").bytes(); },
                "lies outside"},
        Refusal{"Link",
                [](const std::string& dir) {
                    return LzhWriter(2).file("a.cel", "a").link("x", dir + "/x").bytes();
                },
                "is a link"},
        Refusal{"RelativeLink",
                [](const std::string&) { return LzhWriter(2).link("x", "a.cel").bytes(); },
                "is a link"},
        Refusal{"CutInTheData", [](const std::string&) { return cut(two_files(), 4); },
                "entry `b.cel' is damaged or cut short"},
        Refusal{"CutInAHeader",
                [](const std::string&) {
                    // The first "-lh0-" stands at offset 2, after the two size bytes; searching
                    // from 10 finds the one of b.cel. Keeping 3 characters of it ends the archive
                    // inside the second header.
                    const std::string a = two_files();
                    return a.substr(0, a.find("-lh0-", 10) + 3);
                },
                "is damaged or cut short"},
        Refusal{"DataChanged",
                [](const std::string&) {
                    std::string a = two_files();
                    // The last 'b' in the archive is the final data byte of b.cel. The length
                    // stays right, so only the stored CRC can tell the change.
                    a[a.rfind('b')] = 'c';
                    return a;
                },
                "entry `b.cel' is damaged"},
        Refusal{"AFileWhereAFolderGoes",
                [](const std::string&) {
                    // The first entry makes "cels" a file, so there can be no folder of that name
                    // for the second.
                    return LzhWriter(2).file("cels", "c").file("cels/body.cel", "b").bytes();
                },
                "entry `cels/body.cel' cannot be written"},
        Refusal{"NoArchive",
                [](const std::string&) { return std::string("%doll.kcf\n#1 body.cel *0 :0\n"); },
                "is no LZH archive"},
        Refusal{"Empty", [](const std::string&) { return std::string(1, '\0'); }, "holds nothing"},
        Refusal{"PastTheBytes", [](const std::string&) { return two_files(); },
                "more than 10 bytes", Bounds{10, 100}},
        Refusal{"PastTheEntries", [](const std::string&) { return two_files(); },
                "more than 1 entries", Bounds{100, 1}}),
    [](const ::testing::TestParamInfo<Refusal>& param) { return param.param.name; });

// An existing folder is neither merged with nor overwritten; the two texts differ so that a
// replaced file would show.
TEST(UnpackInto, AFolderInTheWayIsLeftAsItWas) {
    ScratchDir dir;
    dir.write("doll.lzh", LzhWriter().file("doll.cnf", "new").bytes());
    dir.write("doll/doll.cnf", "the artist's");
    std::string error;
    EXPECT_FALSE(unpack(dir.path("doll.lzh"), dir.path("doll"), error));
    EXPECT_NE(error.find("cannot be made"), std::string::npos) << error;
    EXPECT_EQ(dir.read("doll/doll.cnf"), "the artist's");
    EXPECT_EQ(tree(dir), (std::set<std::string>{"doll.lzh", "doll/", "doll/doll.cnf"}));
}

TEST(EntryPath, NamesStayInsideTheFolder) {
    EXPECT_EQ(entry_path("a/./b//c.cel"), "a/b/c.cel");
    EXPECT_EQ(entry_path("dir/"), "dir");
    // Besides paths that climb out or start at the root, those that come down to the folder
    // itself, such as "a/.." and "./", name no entry and give nullopt.
    for (const char* outside : {"", "/", "/etc/passwd", "..", "a/../../x", "a/..", "./"})
        EXPECT_EQ(entry_path(outside), std::nullopt) << outside;
}

// Both folder separators of the old systems, in every level's place for the name.
TEST(StoredName, ReadsEveryLevelsName) {
    for (int level : {0, 1, 2}) {
        const std::string archive = LzhWriter(level).file("cels/body.cel", "x").bytes();
        // Level 2 counts the whole header, here 45 bytes, so the low byte of the size is enough.
        // Levels 0 and 1 leave the first two bytes out of their count: 35 is stored for a level 0
        // header of 37.
        const std::size_t size = level == 2 ? std::size_t(uint8_t(archive[0])) : archive[0] + 2u;
        EXPECT_EQ(stored_name({reinterpret_cast<const uint8_t*>(archive.data()), size}),
                  "cels/body.cel")
            << "level " << level;
    }
    const std::string dos = LzhWriter(0).file("CELS\\BODY.CEL", "x").bytes();
    // The last two bytes are the data "x" and the closing zero; without them just the header is
    // left.
    EXPECT_EQ(stored_name({reinterpret_cast<const uint8_t*>(dos.data()), dos.size() - 2}),
              "CELS/BODY.CEL");
    // The whole header has 45 bytes and the file name starts at offset 27, so 30 bytes end after
    // "bod". A partial name must not be returned.
    const std::string cut = LzhWriter(2).file("cels/body.cel", "x").bytes().substr(0, 30);
    EXPECT_EQ(stored_name({reinterpret_cast<const uint8_t*>(cut.data()), cut.size()}),
              std::nullopt);
}

}  // namespace
}  // namespace lzh
