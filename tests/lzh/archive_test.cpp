/*
 * Checks how a doll's LZH archive becomes a folder on disk and the path of a configuration in it.
 * The tests build archives in memory with LzhWriter, write them into a ScratchDir and pass the
 * path on, then look at the returned paths, the error text and the files left behind. The folder
 * lies beside the archive and takes its name without the extension, so a second open of the same
 * archive meets the folder of the first.
 */
#include "tools/archive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lzh_writer.h"
#include "scratch_dir.h"

namespace tools {
namespace {

using test_support::LzhWriter;
using test_support::ScratchDir;

TEST(ArchivePath, TellsArchivesByTheirNameInAnyCase) {
    for (const char* archive : {"doll.lzh", "DOLL.LZH", "a/b.Lha", "x.lzh"})
        EXPECT_TRUE(is_archive_path(archive)) << archive;
    // The bare "lzh" has no dot and "doll.lzh.cnf" has the extension only in its middle, so
    // neither counts.
    for (const char* other : {"doll.cnf", "lzh", "doll.lzh.cnf", "doll.zip", ""})
        EXPECT_FALSE(is_archive_path(other)) << other;
}

// The first configuration in name order is opened, fewer folders deep first; the others are
// named. A second open finds the folder and leaves it as the artist left it.
TEST(OpenArchive, OpensTheFirstConfigurationAndKeepsTheFolderAfterwards) {
    ScratchDir dir;
    // The entries stand out of order: sorted without regard to case they give alpha, beta, Zeta,
    // while plain byte order would put Zeta first. sub/aaa.cnf has the lowest name but lies one
    // folder down, so it comes last.
    dir.write("Doll.LZH", LzhWriter(0)
                              .file("Zeta.cnf", "z")
                              .file("alpha.CNF", "a")
                              .file("beta.cnf", "b")
                              .file("sub/aaa.cnf", "s")
                              .file("body.cel", "c")
                              .bytes());
    ArchiveDoll doll;
    std::string error;
    ASSERT_TRUE(open_archive(dir.path("Doll.LZH"), doll, error)) << error;
    EXPECT_TRUE(doll.unpacked);
    EXPECT_EQ(doll.folder, dir.path("Doll"));
    EXPECT_EQ(doll.configuration, dir.path("Doll/alpha.CNF"));
    EXPECT_EQ(doll.others, (std::vector<std::string>{"beta.cnf", "Zeta.cnf", "sub/aaa.cnf"}));

    // The text differs from the "a" in the archive, so a second unpacking would show in the read
    // below.
    dir.write("Doll/alpha.CNF", "the artist's edit");
    ASSERT_TRUE(open_archive(dir.path("Doll.LZH"), doll, error)) << error;
    EXPECT_FALSE(doll.unpacked);
    EXPECT_EQ(doll.configuration, dir.path("Doll/alpha.CNF"));
    EXPECT_EQ(dir.read("Doll/alpha.CNF"), "the artist's edit");
}

TEST(OpenArchive, RefusesWhatCannotBeOpened) {
    ScratchDir dir;
    std::string error;
    ArchiveDoll doll;
    dir.write("nocnf.lzh", LzhWriter().file("body.cel", "c").bytes());
    EXPECT_FALSE(open_archive(dir.path("nocnf.lzh"), doll, error));
    EXPECT_NE(error.find("holds no doll's configuration"), std::string::npos) << error;

    // The folder for file.lzh would be "file", and a plain file already has that name; it must
    // keep its contents.
    dir.write("file.lzh", LzhWriter().file("doll.cnf", "c").bytes());
    dir.write("file", "in the way");
    EXPECT_FALSE(open_archive(dir.path("file.lzh"), doll, error));
    EXPECT_NE(error.find("is no folder"), std::string::npos) << error;
    EXPECT_EQ(dir.read("file"), "in the way");

    // Without its extension this name is empty, which leaves nothing to call the folder.
    EXPECT_FALSE(open_archive(dir.path(".lzh"), doll, error));
    EXPECT_NE(error.find("has no name"), std::string::npos) << error;
}

// pc98 edit's arguments: the archive, wherever it stands among the options, becomes its
// configuration; an option's number is never taken for a file.
TEST(OpenArchiveArgument, ReplacesTheArchiveByItsConfiguration) {
    ScratchDir dir;
    dir.write("doll.lzh", LzhWriter().file("doll.cnf", "c").bytes());
    std::string archive = dir.path("doll.lzh"), pc98 = "pc98", edit = "edit", s = "-s", one = "1",
                dashes = "--", later = dir.path("doll.lzh");
    // later has the same text as archive but its own buffer, so comparing pointers below shows
    // whether that argument was replaced.
    char* argv[] = {pc98.data(),    edit.data(),   s.data(),     one.data(),
                    archive.data(), dashes.data(), later.data(), nullptr};
    std::string configuration, error;
    ::testing::internal::CaptureStderr();
    // The count of 5 covers argv[0] to argv[4] and ends just before the "--".
    ASSERT_TRUE(open_archive_argument(5, argv, configuration, error)) << error;
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(configuration, dir.path("doll/doll.cnf"));
    EXPECT_STREQ(argv[4], configuration.c_str());
    EXPECT_STREQ(argv[3], "1");
    EXPECT_EQ(argv[6], later.data()) << "after --, the words are kolva's";
    EXPECT_NE(said.find("unpacked `" + archive + "' into `" + dir.path("doll") + "/'"),
              std::string::npos)
        << said;
}

}  // namespace
}  // namespace tools
