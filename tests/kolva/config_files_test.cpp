/*
 * Checks how the configuration files are found, ordered and merged into Settings. Each test writes
 * small files under a scratch directory with three places in it: lumo, prog and cwd. The fixture
 * points the options and the working directory at these, and read_all() runs the real reader and
 * hands back what it echoed to stderr. The echo shows which files were read and in what order,
 * while the settings show which value won.
 */
#include "kolva/settings/config_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "scratch_dir.h"

namespace kolva {
namespace {

using test_support::ScratchDir;

class ConfigFiles : public ::testing::Test {
  protected:
    ConfigFiles() {
        lumo = dir.path("lumo");
        // Options keeps a bare pointer into the string lumo, so lumo must stay alive and unchanged
        // until the files have been read.
        options.lumo_dir = lumo.c_str();
        set_program_dir(dir.path("prog"));
        // Writing a file makes the directory exist; current_path() would throw for a missing one.
        dir.write("cwd/.keep", "");
        dir.enter();
        std::filesystem::current_path(dir.path("cwd"));
    }
    // A function of its own because ASSERT_LT returns from the function it is in, which a
    // constructor does not allow. A path of at most 79 characters takes 80 bytes with its
    // terminator.
    void set_program_dir(const std::string& path) {
        ASSERT_LT(path.size(), 80u);
        std::strcpy(options.program_dir.data(), path.c_str());
    }
    // Reads all files with the echo on; returns the echo.
    std::string read_all() {
        options.debug_mode = true;
        ::testing::internal::CaptureStderr();
        read_config_files(machine, options, settings);
        return ::testing::internal::GetCapturedStderr();
    }

    ScratchDir dir;
    std::string lumo;
    machine::Machine machine;
    Options options;
    Settings settings;
};

TEST_F(ConfigFiles, AllFourAreReadInTheirOrder) {
    dir.write("lumo/lumo.cfg", "FontColor = 1,1,1\n");
    dir.write("lumo/kolva.cfg", "FontColor = 2,2,2\n");
    dir.write("prog/kolva.cfg", "FontColor = 3,3,3\n");
    dir.write("cwd/kolva.cfg", "FontColor = 4,4,4\n");
    EXPECT_EQ(read_all(),
              "FontColor = 1,1,1\nFontColor = 2,2,2\nFontColor = 3,3,3\nFontColor = 4,4,4\n");
    EXPECT_EQ(settings.FontColor, (machine::PaletteEntry{4, 4, 4}));
}

TEST_F(ConfigFiles, TheCurrentDirectoryOverridesTheViewerSettings) {
    dir.write("lumo/lumo.cfg", "FontColor = 1,1,1\nWindowColor = 5,6,7\n");
    dir.write("cwd/kolva.cfg", "FontColor = 2,2,2\n");
    read_all();
    EXPECT_EQ(settings.FontColor, (machine::PaletteEntry{2, 2, 2}));
    // The file gives red, green, blue, but PaletteEntry starts with green: 5,6,7 is stored as {6,
    // 5, 7}.
    EXPECT_EQ(settings.WindowColor, (machine::PaletteEntry{6, 5, 7}));
}

TEST_F(ConfigFiles, AMissingFileIsSkippedSilently) {
    dir.write("prog/kolva.cfg", "WindowColor2 = 1,2,3\n");
    EXPECT_EQ(read_all(), "WindowColor2 = 1,2,3\n");
    EXPECT_EQ(settings.WindowColor2, (machine::PaletteEntry{2, 1, 3}));
}

TEST_F(ConfigFiles, ACompleteFileSetsAllFourColours) {
    // The last line has no newline and another ends in CR LF; both must still be taken.
    dir.write("cwd/kolva.cfg",
              ";kolva:WindowColor = 1,2,3\n"
              "; a remark\n"
              "WindowColor2 = 4,5,6\r\n"
              "\n"
              "FontColor = 7,8,9\n"
              "FontColor2 = 10,11,12");
    read_all();
    EXPECT_EQ(settings.WindowColor, (machine::PaletteEntry{2, 1, 3}));
    EXPECT_EQ(settings.WindowColor2, (machine::PaletteEntry{5, 4, 6}));
    EXPECT_EQ(settings.FontColor, (machine::PaletteEntry{8, 7, 9}));
    EXPECT_EQ(settings.FontColor2, (machine::PaletteEntry{11, 10, 12}));
}

TEST_F(ConfigFiles, ReadConfigFileResults) {
    dir.write("one.cfg", "FontColor = 1,1,1\n");
    EXPECT_EQ(read_config_file(machine, dir.path("one.cfg").c_str(), settings, false), 0);
    EXPECT_EQ(read_config_file(machine, dir.path("none.cfg").c_str(), settings, false), 1);
    // The failed second call must leave the colour from the first in place.
    EXPECT_EQ(settings.FontColor, (machine::PaletteEntry{1, 1, 1}));
}

TEST_F(ConfigFiles, ALineLongerThanTheBufferIsReadInPieces) {
    // A line that starts with a space is not taken, so the colour gets through only if the second
    // piece starts right after the 255 spaces.
    std::string line = std::string(255, ' ') + "FontColor = 3,3,3\n";
    dir.write("cwd/kolva.cfg", line);
    read_all();
    EXPECT_EQ(settings.FontColor, (machine::PaletteEntry{3, 3, 3}));
}

TEST_F(ConfigFiles, PathsThatDoNotFitTheirBufferCountAsMissing) {
    // With 70 characters of lumo_dir, ".../lumo.cfg" is 79 characters and fits; ".../kolva.cfg"
    // is 80 and does not.
    ASSERT_LT(lumo.size(), 60u) << "the temporary directory's path is too long for this test";
    std::string long_lumo = lumo + "/" + std::string(69 - lumo.size(), 'l');
    ASSERT_EQ(long_lumo.size(), 70u);
    // Cuts off the scratch root and its slash, since dir.write() takes paths relative to the root.
    std::string relative = long_lumo.substr(dir.path().size() + 1);
    dir.write(relative + "/lumo.cfg", "FontColor = 1,1,1\n");
    dir.write(relative + "/kolva.cfg", "FontColor = 2,2,2\n");
    dir.write("cwd/kolva.cfg", "WindowColor = 4,4,4\n");
    options.lumo_dir = long_lumo.c_str();
    EXPECT_EQ(read_all(), "FontColor = 1,1,1\nWindowColor = 4,4,4\n");
    EXPECT_EQ(settings.FontColor, (machine::PaletteEntry{1, 1, 1}));
}

TEST_F(ConfigFiles, AProgramDirectoryThatDidNotFitIsNotSearched) {
    dir.write("prog/kolva.cfg", "FontColor = 3,3,3\n");
    options.program_dir_too_long = true;
    // The file exists and program_dir still names its directory, so the flag alone keeps it from
    // being read.
    EXPECT_EQ(read_all(), "");
}

}  // namespace
}  // namespace kolva
