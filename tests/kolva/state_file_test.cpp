/*
 * Writes and reads the state file in a scratch directory and checks three things: the bytes on
 * disk, the settings afterwards and the text sent to standard error. The fixture points the
 * program directory at the scratch directory, so `kolvastat` lands there. Its read and write
 * helpers return what was printed, so an empty string means that the call had nothing to report.
 */
#include "kolva/settings/state_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "scratch_dir.h"

namespace kolva {
namespace {

using test_support::ScratchDir;

// What default settings produce, byte for byte. The file is compared as a whole, so the order of
// the lines counts as well as their values.
constexpr char initial_state[] =
    "position 352, 40\n"
    "about.position 200, 100\n"
    "files.position 24, 48\n"
    "files.sort True\n"
    "files.lower True\n"
    "files.stat False\n"
    "files.mask True\n";

class StateFile : public ::testing::Test {
  protected:
    StateFile() {
        set_program_dir(dir.path());
        options.program_name = "kolva";
    }
    void set_program_dir(const std::string& path) {
        // The copy below has no bound. A failed assertion returns from this helper before the
        // copy, so at most 79 characters and the terminating null are written.
        ASSERT_LT(path.size(), 80u);
        std::strcpy(options.program_dir.data(), path.c_str());
    }
    std::string read() {
        ::testing::internal::CaptureStderr();
        read_state_file(machine, options, settings);
        return ::testing::internal::GetCapturedStderr();
    }
    std::string write() {
        ::testing::internal::CaptureStderr();
        write_state_file(machine, options, settings);
        return ::testing::internal::GetCapturedStderr();
    }

    ScratchDir dir;
    machine::Machine machine;
    Options options;
    Settings settings;
};

TEST_F(StateFile, InitialValuesAreWrittenInTheSevenFormats) {
    EXPECT_EQ(write(), "");
    EXPECT_EQ(dir.read("kolvastat"), initial_state);
}

TEST_F(StateFile, ChangedValuesAreWrittenAndReadBack) {
    settings.main_pos = {-50, 900};
    settings.about_pos = {1, 2};
    settings.files_pos = {3, 4};
    settings.files_sort = 0;
    settings.files_lower = 0;
    // A nonzero byte is written as True, and True is read as 1, so the 9 does not survive the
    // round trip. That is why this flag is compared with 1 below and not with the saved value.
    settings.files_stat = 9;
    settings.files_mask = 0;
    write();
    EXPECT_EQ(dir.read("kolvastat"),
              "position -50, 900\nabout.position 1, 2\nfiles.position 3, 4\nfiles.sort False\n"
              "files.lower False\nfiles.stat True\nfiles.mask False\n");

    Settings saved = settings;
    // Back to the defaults, which differ from each value written above, so a match can only come
    // from the file.
    settings = Settings{};
    EXPECT_EQ(read(), "");
    EXPECT_EQ(settings.main_pos, saved.main_pos);
    EXPECT_EQ(settings.about_pos, saved.about_pos);
    EXPECT_EQ(settings.files_pos, saved.files_pos);
    EXPECT_EQ(settings.files_sort, 0);
    EXPECT_EQ(settings.files_lower, 0);
    EXPECT_EQ(settings.files_stat, 1);
    EXPECT_EQ(settings.files_mask, 0);
}

TEST_F(StateFile, ReadingClampsTheAboutWindowAndTheFileSelector) {
    dir.write("kolvastat",
              "position -50, 900\nabout.position 600, 380\nfiles.position -5, 300\n"
              "files.sort true\nfiles.lower 1\nfiles.stat False\nfiles.mask False\n");
    // The default is already 0; starting from 1 shows that the False in the file was applied. The
    // sort and lower flags stay 1 because "true" and "1" are not the words the reader knows.
    settings.files_stat = 1;
    read();
    EXPECT_EQ(settings.main_pos, (ScreenPos{-50, 900}));
    EXPECT_EQ(settings.about_pos, (ScreenPos{480, 308}));
    EXPECT_EQ(settings.files_pos, (ScreenPos{0, 160}));
    EXPECT_EQ(settings.files_sort, 1);
    EXPECT_EQ(settings.files_lower, 1);
    EXPECT_EQ(settings.files_stat, 0);
    EXPECT_EQ(settings.files_mask, 0);
}

TEST_F(StateFile, ALineLongerThan255CharactersIsReadInPieces) {
    // The first 255 characters are one piece; the rest is read as a line of its own.
    dir.write("kolvastat", std::string(255, '#') + "files.sort False\nposition 1, 2\n");
    read();
    // The default is 1, so 0 shows that the second piece was parsed with its key at the very
    // start.
    EXPECT_EQ(settings.files_sort, 0);
    EXPECT_EQ(settings.main_pos, (ScreenPos{1, 2}));
}

TEST_F(StateFile, AMissingFileIsReportedAndNothingIsClamped) {
    // Clamping would turn this into 480, 308, so finding it unchanged shows that a failed open
    // skips the clamp too.
    settings.about_pos = {600, 380};
    EXPECT_EQ(read(), " kolva:``" + dir.path() +
                          "/kolvastat'' open error!\a\n kolva: No such file or directory\n");
    EXPECT_EQ(settings.about_pos, (ScreenPos{600, 380}));
}

TEST_F(StateFile, AFileThatCannotBeWrittenIsReported) {
    set_program_dir(dir.path("no/such/dir"));
    EXPECT_EQ(write(), " kolva:``" + dir.path("no/such/dir") +
                           "/kolvastat'' open error!\a\n kolva: No such file or directory\n");
}

TEST_F(StateFile, TheWritePathMustFitEightyCharactersTheReadPathTwoHundredFiftySix) {
    // 70 + "/kolvastat" is 80 characters: too long to write, short enough to read.
    ASSERT_LT(dir.path().size(), 60u) << "the temporary directory's path is too long for this test";
    // The slash and the padding bring any shorter path to 70: a path of 30 characters gets 1 + 39
    // more. The subtraction is unsigned, so the check above also keeps it from wrapping.
    std::string deep = dir.path() + "/" + std::string(69 - dir.path().size(), 'd');
    ASSERT_EQ(deep.size(), 70u);
    dir.write(deep.substr(dir.path().size() + 1) + "/kolvastat", "position 5, 6\n");
    set_program_dir(deep);
    EXPECT_EQ(read(), "");
    EXPECT_EQ(settings.main_pos, (ScreenPos{5, 6}));
    std::string message = write();
    EXPECT_EQ(message.rfind(" kolva:``", 0), 0u);
    EXPECT_NE(message.find("'' open error!\a\n kolva: File name too long\n"), std::string::npos);
    // The refused write must leave the earlier file as it was.
    EXPECT_EQ(dir.read(deep.substr(dir.path().size() + 1) + "/kolvastat"), "position 5, 6\n");
}

TEST_F(StateFile, AProgramDirectoryThatDidNotFitCountsAsUnopenable) {
    dir.write("kolvastat", "position 5, 6\n");
    // The directory still names a place that holds a readable file, so the flag alone makes both
    // calls fail.
    options.program_dir_too_long = true;
    EXPECT_NE(read().find("open error!"), std::string::npos);
    EXPECT_EQ(settings.main_pos, (ScreenPos{352, 40}));
    EXPECT_NE(write().find("open error!"), std::string::npos);
    EXPECT_EQ(dir.read("kolvastat"), "position 5, 6\n");
}

TEST(StatePath, IsTheProgramDirectoryAndTheFileName) {
    Options options;
    std::strcpy(options.program_dir.data(), "A:\\TOOLS");
    char buffer[80];
    EXPECT_TRUE(state_file_path(options, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "A:\\TOOLS/kolvastat");
    // The slash is added even after an empty directory, which gives a path at the root.
    options.program_dir[0] = '\0';
    EXPECT_TRUE(state_file_path(options, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "/kolvastat");
}

}  // namespace
}  // namespace kolva
