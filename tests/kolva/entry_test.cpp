/*
 * Runs the whole program through run_kolva() and checks what it leaves behind: exit status,
 * messages, state file, temporary file and far memory. The machine's input script presses Escape,
 * so a run that reaches the editor ends by itself. Tests that need a palette driver must install
 * it before calling run(), which captures stderr in err. The later tests make start-up fail, by a
 * broken memory chain or by too little memory.
 */
#include "kolva/entry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "driver_block.h"
#include "kolva/app.h"
#include "scratch_dir.h"

namespace kolva {
namespace {

using kolva::testing::DriverBlock;
using test_support::ScratchDir;

// A machine whose input script ends the editor at once with Escape.
machine::Config escape_at_once(const ScratchDir& dir) {
    // The script must be on disk before a machine is built from this configuration, so it is
    // written here and not in the fixture's body.
    dir.write("input.txt", "key esc\n");
    machine::Config config;
    config.input_script = dir.path("input.txt");
    return config;
}

// Runs kolva in-process in a scratch directory that is also its program directory.
class Entry : public ::testing::Test {
  protected:
    Entry() {
        dir.enter();
        program_dir_option = "-m" + dir.path();
    }
    // Puts a program path in front as argv[0]. The array has no null after its last argument, so
    // the count passed along is what bounds it.
    int run(std::vector<const char*> args) {
        args.insert(args.begin(), "/usr/bin/kolva");
        ::testing::internal::CaptureStderr();
        int status = run_kolva(app, int(args.size()), args.data());
        err = ::testing::internal::GetCapturedStderr();
        return status;
    }
    bool exists(const char* name) { return std::filesystem::exists(dir.path(name)); }

    // The order of the members matters: machine is initialised from a script written into dir, and
    // app is built on machine.
    ScratchDir dir;
    std::string program_dir_option;
    machine::Machine machine{escape_at_once(dir)};
    App app{machine};
    std::string err;
};

TEST_F(Entry, ARunWritesTheStateFileAndGivesBackWhatItTook) {
    kolva::testing::install_driver_block(machine, {});
    // Measured after the driver has taken its block, so the comparison below covers only what the
    // run itself takes.
    uint32_t free_before = machine.farcoreleft();
    dir.write("kolvatemp.tmp", "left over");
    EXPECT_EQ(run({"-i", program_dir_option.c_str()}), 0);
    EXPECT_TRUE(exists("kolvastat"));
    EXPECT_FALSE(exists("kolvatemp.tmp"));
    EXPECT_EQ(machine.farcoreleft(), free_before);
    EXPECT_TRUE(app.file_list.is_null());
    EXPECT_EQ(app.start_failure, "");
}

TEST_F(Entry, TheTextScreenIsClearedOnTheMachineNotOnTheHostsTerminal) {
    kolva::testing::install_driver_block(machine, {});
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(run({program_dir_option.c_str()}), 0);
    std::fflush(stdout);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(machine.text_screen_clears(), 1u);
}

TEST_F(Entry, AFailedFinalSaveIsTheExitStatusAndTheStateIsWrittenAllTheSame) {
    kolva::testing::install_driver_block(machine, {});
    dir.write("kolvatemp.tmp", "left over");
    // The save fails because the directory of the colour file does not exist.
    int status = run({"-i", program_dir_option.c_str(), "no/such/dir/pal.kcf"});
    EXPECT_EQ(status, -1);
    // Searches for the message instead of comparing all of err, so other output does not fail the
    // test.
    EXPECT_NE(err.find(" kolva:``no/such/dir/pal.kcf'' open error!\a\n"), std::string::npos);
    EXPECT_TRUE(exists("kolvastat"));
    EXPECT_FALSE(exists("kolvatemp.tmp"));
    EXPECT_TRUE(app.file_list.is_null());
}

TEST_F(Entry, TheOptionsReachTheDisplayAndTheWindowSystem) {
    kolva::testing::install_driver_block(machine, {});
    run({"-i", "-D", "-b3", "-f1", "-F2", "-w5", program_dir_option.c_str()});
    EXPECT_EQ(app.display.colors.window_color_index, 3);
    // None of the options above gives 12; this is the second window colour when only -b is passed.
    EXPECT_EQ(app.display.colors.window_color2_index, 12);
    EXPECT_EQ(app.display.colors.font_color_index, 1);
    EXPECT_EQ(app.display.colors.font_color2_index, 2);
    EXPECT_EQ(app.display.tick_timer.state.software_tick_divisor, 5);
    EXPECT_TRUE(app.zet.zet_debug);
    // argv[0] is /usr/bin/kolva, but the name is expected without its directory.
    EXPECT_STREQ(app.zet.program_name, "kolva");
}

TEST_F(Entry, ADamagedChainIsReportedBeforeTheMissingDriver) {
    uint16_t block = machine.dos_allocate(16);
    kolva::testing::install_driver_block(machine, {});
    // The first byte of a DOS memory control block marks it as valid, 'M' or 'Z'. With 'x' there
    // the walk along the chain ends before it reaches the driver, which is in memory but is
    // reported as not found.
    kolva::testing::control_block(machine, block)[0] = 'x';
    dir.write("kolvastat", "");
    dir.write("kolvatemp.tmp", "left over");
    EXPECT_EQ(run({"-i", program_dir_option.c_str()}), -1);
    const std::string hint =
        "the machine has no palette driver: prepare it with `pc98 hue98 FILE' (FILE a KCF file, "
        "a picture or a doll's .cnf), or start with `pc98 edit FILE.kcf' or `pc98 edit "
        "DOLL.cnf'";
    EXPECT_EQ(err,
              " MCB chain broken!\n kolva:Resident palette not found!\a\n kolva: " + hint + "\n");
    // The text kept for the caller has no program prefix and no bell, and a blank line sets off
    // the hint.
    EXPECT_EQ(app.start_failure, "Resident palette not found!\n\n" + hint);
    EXPECT_FALSE(exists("kolvatemp.tmp"));
}

TEST_F(Entry, NoRoomForTheFileListIsMoreCore) {
    kolva::testing::install_driver_block(machine, {});
    // Leave 16 KB of far memory, less than the list needs.
    uint16_t filler = machine.dos_allocate(uint16_t(machine.farcoreleft() / 16 - 1024));
    // The size is in paragraphs of 16 bytes. With 409600 bytes free it would be 25600 - 1024 =
    // 24576, which leaves 1024 * 16 = 16384 bytes. A segment of 0 means that the allocation
    // failed.
    ASSERT_NE(filler, 0);
    ASSERT_LT(machine.farcoreleft(), file_list_block_size);
    dir.write("kolvastat", "");
    EXPECT_EQ(run({"-i", program_dir_option.c_str()}), -1);
    EXPECT_EQ(err, " kolva:More core!\a\n");
    EXPECT_EQ(app.start_failure, "More core!");
    EXPECT_FALSE(exists("kolvatemp.tmp"));
    EXPECT_EQ(dir.read("kolvastat"), "");  // start-up ended before the state was written
}

}  // namespace
}  // namespace kolva
