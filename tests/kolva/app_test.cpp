/*
 * Captures standard error around calls into the editor and its palette bank, and compares the
 * whole output, bells and line ends included.
 */
#include "kolva/app.h"

#include <gtest/gtest.h>

#include <string>

#include "driver_block.h"

namespace kolva {
namespace {

TEST(AppPutError, PrefixesTheProgramNameAndEndsWithABell) {
    machine::Machine machine;
    App app(machine);
    const char* argv[] = {"A:\\BIN\\KOLVA.EXE"};
    read_command_line(app.options, 1, argv);

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(app.put_error("``%s'' open error!", "x.kcf"), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), " KOLVA.EXE:``x.kcf'' open error!\a\n");

    // Without a program name the whole prefix goes, its leading space and colon too, not just the
    // name.
    app.options.program_name = nullptr;
    ::testing::internal::CaptureStderr();
    app.put_error("More core!");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "More core!\a\n");
}

// The bank's messages carry no program name: the editor passes their bytes on as they are.
TEST(AppBankMessages, ReachTheStandardErrorStreamByteForByte) {
    machine::Machine machine;
    App app(machine);
    const uint16_t before = machine.dos_allocate(16);
    kolva::testing::DriverBlock driver;
    driver.palette.fill({5, 5, 5});
    app.palette.resident = {kolva::testing::install_driver_block(machine, driver), 0};
    ::testing::internal::CaptureStderr();
    app.palette.set_palette_entry(15, machine::PaletteEntry{5, 5, 5});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "\a");

    // DOS marks a memory control block with 'M' or 'Z' in its first byte. With 'x' there the chain
    // can't be followed, so the search ends in the message and a null result.
    kolva::testing::control_block(machine, before)[0] = 'x';
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(app.palette.find_resident_palette().is_null());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), " MCB chain broken!\n");
}

}  // namespace
}  // namespace kolva
