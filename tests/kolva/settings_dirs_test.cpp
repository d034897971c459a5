#include "kolva/settings/settings_dirs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "kolva/settings/config_files.h"
#include "kolva/settings/state_file.h"
#include "scratch_dir.h"

namespace kolva {
namespace {

using test_support::ScratchDir;

// Sets or clears an environment variable for one test and puts the old value back.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        // The old value is copied into a string before the change, because setenv may invalidate
        // the pointer that getenv returned. If the variable was unset, old_ stays empty and the
        // destructor unsets it again.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    // Just the pointer is kept, so the name must outlive the object; the string literals passed
    // here do.
    const char* name_;
    std::optional<std::string> old_;
};

// Tests run as root too, which may write any folder; a program folder that does not exist is
// the folder that cannot take the state file for every user.
class SettingsDirs : public ::testing::Test {
  protected:
    SettingsDirs() { options.program_name = "kolva"; }
    void set_program_dir(const std::string& path) {
        // ASSERT_LT returns from this function alone: a path of 80 or more characters is not
        // copied, but the calling test goes on with the old folder.
        ASSERT_LT(path.size(), 80u);
        std::strcpy(options.program_dir.data(), path.c_str());
    }
    std::string read_state() {
        ::testing::internal::CaptureStderr();
        read_state_file(machine, options, settings);
        return ::testing::internal::GetCapturedStderr();
    }
    std::string write_state() {
        ::testing::internal::CaptureStderr();
        write_state_file(machine, options, settings);
        return ::testing::internal::GetCapturedStderr();
    }

    // Must be declared before home, whose value is built from it. Members are destroyed in reverse
    // order, so the environment is put back before the directory is removed.
    ScratchDir dir;
    ScopedEnv home{"HOME", dir.path("home")};
    ScopedEnv state_home{"XDG_STATE_HOME", std::nullopt};
    ScopedEnv config_home{"XDG_CONFIG_HOME", std::nullopt};
    machine::Machine machine;
    Options options;
    Settings settings;
};

// The build tree's folder, where the programs are built.
TEST_F(SettingsDirs, AProgramFolderThatTakesTheStateFileKeepsEverything) {
    set_program_dir(dir.path("bin"));
    std::filesystem::create_directories(dir.path("bin"));
    choose_settings_dirs(machine, options, dir.path("bin"));
    EXPECT_EQ(options.state_dir, "");
    EXPECT_EQ(options.user_config_dir, "");
    EXPECT_FALSE(std::filesystem::exists(dir.path("home")));
}

struct FallbackCase {
    const char* name;
    std::optional<std::string> state_home;   // relative to the scratch folder unless it is not
    std::optional<std::string> config_home;  // absolute in the case
    std::string state_dir;                   // relative to the scratch folder
    std::string config_dir;
};

class SettingsFallback : public SettingsDirs, public ::testing::WithParamInterface<FallbackCase> {};

// Puts absolute values under the scratch folder, so "/xdg/state" becomes the scratch path followed
// by /xdg/state. An unset, empty or relative value passes through unchanged, because the code
// under test has to see it as it stands.
std::optional<std::string> in_scratch(const ScratchDir& dir, const std::optional<std::string>& v) {
    if (!v || v->empty() || (*v)[0] != '/') return v;
    return dir.path() + *v;
}

TEST_P(SettingsFallback, TheStateFolderIsMadePrivateAndTheConfigFolderNamed) {
    const FallbackCase& c = GetParam();
    // These two lie over the fixture's cleared variables and end with the test body, before the
    // fixture undoes its own.
    ScopedEnv state("XDG_STATE_HOME", in_scratch(dir, c.state_home));
    ScopedEnv config("XDG_CONFIG_HOME", in_scratch(dir, c.config_home));
    set_program_dir(dir.path("no-such-folder"));
    choose_settings_dirs(machine, options);

    EXPECT_EQ(options.state_dir, dir.path(c.state_dir));
    EXPECT_EQ(options.user_config_dir, dir.path(c.config_dir));
    struct stat status;
    // A fatal check, because status is filled in only when stat succeeds and the lines below read
    // it.
    ASSERT_EQ(::stat(options.state_dir.c_str(), &status), 0) << "the state folder was not made";
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    // The mask drops the file type bits and leaves the permissions; 0700 gives the owner full
    // access and everyone else none.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_FALSE(std::filesystem::exists(options.user_config_dir)) << "only read, never made";
}

// The last argument turns the case's name into part of the test's name, so names must be unique
// and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFallback,
    ::testing::Values(FallbackCase{"HomeFolders", std::nullopt, std::nullopt,
                                   "home/.local/state/kolva", "home/.config/kolva"},
                      FallbackCase{"XdgVariables", "/xdg/state", "/xdg/config", "xdg/state/kolva",
                                   "xdg/config/kolva"},
                      // The XDG rules ignore a relative or empty value.
                      FallbackCase{"RelativeValuesIgnored", "rel/state", "",
                                   "home/.local/state/kolva", "home/.config/kolva"}),
    [](const ::testing::TestParamInfo<FallbackCase>& param) { return param.param.name; });

TEST_F(SettingsDirs, OptionMNamesOneFolderForBothEvenWhenItCannotTakeTheStateFile) {
    // The letter m selects the option and the rest is the folder. The same missing folder set
    // through set_program_dir would cause the fallback; named by option, it is kept and nothing is
    // made under home.
    ASSERT_TRUE(apply_option(options, ("m" + dir.path("no-such-folder")).c_str()));
    choose_settings_dirs(machine, options);
    EXPECT_EQ(options.state_dir, "");
    EXPECT_EQ(options.user_config_dir, "");
    EXPECT_FALSE(std::filesystem::exists(dir.path("home")));
}

TEST_F(SettingsDirs, AProgramFolderThatDidNotFitItsBufferFallsBack) {
    const std::string long_dir(100, 'd');
    ASSERT_TRUE(apply_option(options, ("m" + long_dir).c_str()));
    // Without this the folder would count as chosen by the user, as in the test above, and there
    // would be no fallback.
    options.program_dir_named = false;  // as if argument 0 had been that long
    choose_settings_dirs(machine, options);
    EXPECT_EQ(options.state_dir, dir.path("home/.local/state/kolva"));
}

// Only the build tree's own bin folder is it, by any path that leads there; a copy of the tree,
// an install prefix or a name that only ends in the same letters is not.
TEST_F(SettingsDirs, TheBuildTreeIsKnownByAnyPathToIt) {
    const std::string build = dir.path("build/bin");
    std::filesystem::create_directories(build);
    std::filesystem::create_directories(dir.path("copy") + build);
    std::filesystem::create_directories(dir.path("xbin"));
    std::filesystem::create_directory_symlink(build, dir.path("link"));
    EXPECT_TRUE(is_build_dir(build, build));
    EXPECT_TRUE(is_build_dir(build + "/../bin/.", build));
    EXPECT_TRUE(is_build_dir(dir.path("link"), build));
    for (const std::string& other : {dir.path("copy") + build, dir.path("xbin"), dir.path("build"),
                                     dir.path("no-such-folder"), std::string()})
        EXPECT_FALSE(is_build_dir(other, build)) << other;
    EXPECT_FALSE(is_build_dir(build, dir.path("no-such-folder")));
}

// The build records the folder its programs (these tests among them) are built into.
TEST_F(SettingsDirs, TheRecordedBuildTreeIsTheOneTheProgramsAreIn) {
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_TRUE(is_build_dir(self.parent_path().string()))
        << build_bin_dir << " against " << self.parent_path();
    EXPECT_TRUE(std::filesystem::exists(std::string(build_bin_dir) + "/kolva"));
}

// Root may write an installed program's folder; the state file goes to the state folder still,
// and the folder's kolva.cfg is still read. An install prefix anywhere (cmake --install
// --prefix, DESTDIR, the package) or a copy is no build tree.
TEST_F(SettingsDirs, AnInstalledKolvaNeverWritesItsOwnFolder) {
    for (const std::string installed :
         {"/usr/local/bin", "/usr/bin", "/prefix/bin", "/build/bin"}) {
        const std::string bin = dir.path("staged") + installed;
        std::filesystem::create_directories(bin);
        set_program_dir(bin);
        choose_settings_dirs(machine, options, dir.path("build/bin"));
        EXPECT_TRUE(options.program_dir_installed);
        EXPECT_EQ(options.state_dir, dir.path("home/.local/state/kolva"));
        EXPECT_EQ(options.user_config_dir, dir.path("home/.config/kolva"));
        EXPECT_EQ(write_state(), "");
        EXPECT_TRUE(std::filesystem::exists(options.state_dir + "/kolvastat"));
        EXPECT_FALSE(std::filesystem::exists(bin + "/kolvastat")) << installed;
    }
}

// Without a state folder the installed kolva keeps no state rather than write its own folder.
TEST_F(SettingsDirs, AnInstalledKolvaWithoutAStateFolderWritesNoStateFile) {
    const std::string bin = dir.path("prefix/bin");
    std::filesystem::create_directories(bin);
    set_program_dir(bin);
    choose_settings_dirs(machine, options);
    options.state_dir.clear();  // as when the user has no home folder
    EXPECT_EQ(write_state(), " kolva:``" + bin +
                                 "/kolvastat'' open error!\a\n kolva: kolva never writes the "
                                 "folder it is installed in\n");
    EXPECT_FALSE(std::filesystem::exists(bin + "/kolvastat"));
}

TEST_F(SettingsDirs, OptionMKeepsTheStateFileInAnInstallFolderItNames) {
    const std::string bin = dir.path("prefix/bin");
    std::filesystem::create_directories(bin);
    ASSERT_TRUE(apply_option(options, ("m" + bin).c_str()));
    choose_settings_dirs(machine, options);
    EXPECT_FALSE(options.program_dir_installed);
    EXPECT_EQ(options.state_dir, "");
    EXPECT_EQ(write_state(), "");
    EXPECT_TRUE(std::filesystem::exists(bin + "/kolvastat"));
}

// The first start reports the missing state file under its new name; the second is quiet and
// reads what the first wrote.
TEST_F(SettingsDirs, TheStateFileIsKeptInTheStateFolderFromRunToRun) {
    set_program_dir(dir.path("no-such-folder"));
    choose_settings_dirs(machine, options);
    const std::string path = dir.path("home/.local/state/kolva/kolvastat");
    EXPECT_EQ(read_state(),
              " kolva:``" + path + "'' open error!\a\n kolva: No such file or directory\n");
    settings.main_pos = {402, 65};
    EXPECT_EQ(write_state(), "");
    EXPECT_TRUE(std::filesystem::exists(path));

    settings = Settings{};
    EXPECT_EQ(read_state(), "");
    EXPECT_EQ(settings.main_pos, (ScreenPos{402, 65}));
}

TEST_F(SettingsDirs, AStatePathLongerThanTheProgramFolderBufferStillWorks) {
    const std::string deep = "/" + std::string(70, 's');
    ScopedEnv state("XDG_STATE_HOME", dir.path() + deep);
    set_program_dir(dir.path("no-such-folder"));
    choose_settings_dirs(machine, options);
    ASSERT_GT(options.state_dir.size(), 80u);
    EXPECT_EQ(read_state(), " kolva:``" + options.state_dir +
                                "/kolvastat'' open error!\a\n kolva: No such file or directory\n");
    EXPECT_EQ(write_state(), "");
    EXPECT_EQ(read_state(), "");
}

// kolva.cfg of the user's configuration folder is read after the other places, so it wins.
TEST_F(SettingsDirs, TheUserConfigurationFolderIsReadLast) {
    set_program_dir(dir.path("no-such-folder"));
    choose_settings_dirs(machine, options);
    // FontColor stands in both files and shows which one wins. WindowColor2 is just in this one
    // and FontColor2 just in the other, which shows that both are read.
    dir.write("home/.config/kolva/kolva.cfg", "FontColor = 3,4,5\nWindowColor2 = 1,1,1\n");
    dir.write("work/kolva.cfg", "FontColor = 9,9,9\nFontColor2 = 2,2,2\n");
    // Called for its clean-up: it saves the original directory, so the destructor returns there
    // although the next line moves on into work.
    dir.enter();
    std::filesystem::current_path(dir.path("work"));
    read_config_files(machine, options, settings);
    EXPECT_EQ(settings.FontColor.red, 3);
    EXPECT_EQ(settings.FontColor.green, 4);
    EXPECT_EQ(settings.FontColor.blue, 5);
    EXPECT_EQ(settings.WindowColor2.red, 1);
    EXPECT_EQ(settings.FontColor2.red, 2) << "the current folder's file is read as well";
}

}  // namespace
}  // namespace kolva
