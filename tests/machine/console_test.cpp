/*
 * Checks how text bound for the host is freed of ESC sequences and other control bytes.
 * Console::filter drops the text screen's sequences and counts full clears; a table of cases runs
 * through one parameterized test. escape_controls and print_escaped show control bytes as octal
 * escapes instead, and output_written tells whether buffered output reached its file. The last
 * test takes the same path through a whole Machine and captures standard output.
 */
#include "machine/dos/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/host/machine.h"

namespace machine {
namespace {

struct ConsoleCase {
    std::string name;
    // Passed to filter in turn on one Console, so a sequence can begin in one string and end in a
    // later one.
    std::vector<std::string> writes;
    std::string shown;  // what reaches the host
    uint32_t clears;
};

void PrintTo(const ConsoleCase& c, std::ostream* out) {
    *out << c.name;
}

class ConsoleOutput : public ::testing::TestWithParam<ConsoleCase> {};

TEST_P(ConsoleOutput, TextPassesAndTheTextScreensSequencesStay) {
    Console console;
    std::string shown;
    for (const std::string& w : GetParam().writes) shown += console.filter(w);
    EXPECT_EQ(shown, GetParam().shown);
    EXPECT_EQ(console.clears(), GetParam().clears);
}

// Some literals are split right after \x1b because a hex escape takes in every hex digit that
// follows: "\x1bD" would be one escape, not ESC and D.
INSTANTIATE_TEST_SUITE_P(
    Sequences, ConsoleOutput,
    ::testing::Values(
        ConsoleCase{
            "PlainText", {"mouse type = 2\n", "bell\a tab\t"}, "mouse type = 2\nbell\a tab\t", 0},
        ConsoleCase{"ScreenClear", {"\x1b[2J"}, "", 1},
        ConsoleCase{"ClearAmongText", {"a\x1b[2Jb\x1b*c"}, "abc", 2},
        ConsoleCase{"ClearCutBetweenWrites", {"x\x1b", "[", "2", "Jy"}, "xy", 1},
        ConsoleCase{"CursorAndAttributes",
                    {"\x1b[12;5H\x1b[0;33m\x1b[K\x1b[>1h\x1b[>5l\x1b[1A"
                     "done"},
                    "done",
                    0},
        ConsoleCase{"OtherClearsAreNoFullClear", {"\x1b[J\x1b[1J"}, "", 0},
        ConsoleCase{"CursorPlacedByRowAndColumn", {"\x1b=", "! tail"}, "tail", 0},
        ConsoleCase{"CharacterSetAndTwoByteControls",
                    {"\x1b)3\x1b"
                     "D\x1b"
                     "Mok"},
                    "ok",
                    0},
        ConsoleCase{
            "LongParametersStillEnd", {"\x1b[" + std::string(100, '1') + "mafter"}, "after", 0},
        ConsoleCase{
            "OtherControlBytesEscaped", {"a\rb\x01", "\x7f\b"}, "a\\015b\\001\\177\\010", 0}),
    [](const auto& test) { return test.param.name; });

// Messages name files: ESC and every other control byte but BEL, LF and TAB are shown escaped;
// bytes from 0x80 on (Shift JIS, UTF-8) pass.
TEST(EscapeControls, ShowsControlBytesAsOctalEscapes) {
    EXPECT_EQ(escape_controls("``\x1b]0;x\a.kcf'' open error!\a\n\t"),
              "``\\033]0;x\a.kcf'' open error!\a\n\t");
    EXPECT_EQ(escape_controls(std::string("\0\x1f\x7f", 3)), "\\000\\037\\177");
    EXPECT_EQ(escape_controls("\x82\xa0 \xe3\x81\x82 \\ ~"), "\x82\xa0 \xe3\x81\x82 \\ ~");
}

TEST(EscapeControls, PrintsFormattedTextEscaped) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    // The result counts the text before escaping: four bytes of the sequence, a colon, a blank,
    // the 7 and the line feed make 8. The file holds 11, since ESC grows from one byte to four.
    EXPECT_EQ(print_escaped(file, "%s: %d\n", "\x1b[2J", 7), 8);
    std::rewind(file);
    char text[32] = {};
    EXPECT_EQ(std::fread(text, 1, sizeof text - 1, file), 11u);
    EXPECT_STREQ(text, "\\033[2J: 7\n");
    std::fclose(file);
}

TEST(OutputWritten, FailsOnAFullDeviceOnly) {
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    std::fputs("lost", full);
    // fputs has only filled the stream's buffer; the device refuses the bytes when they are
    // flushed, so the loss shows no earlier than that.
    EXPECT_FALSE(output_written(full));
    std::fclose(full);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fputs("kept", file);
    EXPECT_TRUE(output_written(file));
    std::fclose(file);
}

TEST(MachineConsole, WritesToTheHostsStandardOutputWithoutTheTextScreensSequences) {
    Machine m;
    ::testing::internal::CaptureStdout();
    m.console_write("\x1b[2J");
    m.console_printf("mouse type = %d\n", 2);
    std::fflush(stdout);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "mouse type = 2\n");
    EXPECT_EQ(m.text_screen_clears(), 1u);
}

}  // namespace
}  // namespace machine
