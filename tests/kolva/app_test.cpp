#include "kolva/app.h"

#include <gtest/gtest.h>

#include <string>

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

    app.options.program_name = nullptr;
    ::testing::internal::CaptureStderr();
    app.put_error("More core!");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "More core!\a\n");
}

}  // namespace
}  // namespace kolva
