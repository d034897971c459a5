/*
 * Checks when a failure is to be shown in a box and how the box's list is cut to length. The
 * decision depends on the environment and on what standard error is connected to, so the first
 * test swaps both for each case and puts them back afterwards. The list tests need neither, as
 * they only compare text.
 */
#include "machine/front_ends/failure_box.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace machine {
namespace {

// Standard error for the length of a test: a terminal, or a file.
class StandardError {
  public:
    // Keeps a duplicate of the real standard error, then puts the target in its place. Any step
    // that fails leaves the target at -1, which ready() reports.
    explicit StandardError(bool terminal) {
        std::fflush(stderr);
        kept_ = ::dup(STDERR_FILENO);
        if (terminal) {
            // The other end of a pseudo-terminal counts as a terminal even where the tests run
            // without one. O_NOCTTY keeps it from becoming the process's controlling terminal.
            master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
            if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0)
                target_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
        } else {
            target_ = ::open("/dev/null", O_WRONLY);
        }
        if (target_ >= 0) ::dup2(target_, STDERR_FILENO);
    }
    // Standard error is restored before the duplicate it is restored from is closed.
    ~StandardError() {
        ::dup2(kept_, STDERR_FILENO);
        for (int fd : {kept_, target_, master_})
            if (fd >= 0) ::close(fd);
    }
    bool ready() const { return target_ >= 0; }

  private:
    int kept_ = -1, master_ = -1, target_ = -1;
};

// The variables the box depends on, given back as they were after the test.
class FailureBox : public ::testing::Test {
  protected:
    void SetUp() override {
        // A variable that is not set is not recorded, so TearDown leaves it unset instead of
        // setting it to empty.
        for (const char* name : names)
            if (const char* value = std::getenv(name)) kept.emplace_back(name, value);
    }
    void TearDown() override {
        for (const char* name : names) ::unsetenv(name);
        for (const auto& [name, value] : kept) ::setenv(name.c_str(), value.c_str(), 1);
    }
    static constexpr const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY", "PC98_DISPLAY",
                                            "PC98_INPUT"};
    std::vector<std::pair<std::string, std::string>> kept;
};

TEST_F(FailureBox, IsWantedOnADesktopWithNoTerminalUnlessTheMachineRunsWithoutAWindow) {
    // A null pointer means the variable is unset and "" that it is set but empty; neither counts
    // as a display.
    struct Case {
        bool terminal;
        const char* display;
        const char* wayland;
        const char* pc98_display;
        const char* input;
        bool wanted;
    };
    const Case cases[] = {
        {false, ":0", nullptr, nullptr, nullptr, true},
        {false, nullptr, "wayland-0", nullptr, nullptr, true},
        {false, ":0", nullptr, "sdl", nullptr, true},
        {true, ":0", nullptr, nullptr, nullptr, false},
        {false, nullptr, nullptr, nullptr, nullptr, false},
        {false, "", "", nullptr, nullptr, false},
        {false, ":0", nullptr, "none", nullptr, false},
        {false, ":0", nullptr, nullptr, "script.txt", false},
    };
    for (const Case& c : cases) {
        auto put = [](const char* name, const char* value) {
            value ? ::setenv(name, value, 1) : ::unsetenv(name);
        };
        put("DISPLAY", c.display);
        put("WAYLAND_DISPLAY", c.wayland);
        put("PC98_DISPLAY", c.pc98_display);
        put("PC98_INPUT", c.input);
        // Declared outside the scope so that standard error is back in place before the result is
        // checked and reported.
        bool wanted;
        {
            StandardError error(c.terminal);
            ASSERT_TRUE(error.ready());
            wanted = failure_box_wanted();
        }
        EXPECT_EQ(wanted, c.wanted)
            << "terminal " << c.terminal << ", DISPLAY " << (c.display ? c.display : "unset")
            << ", PC98_DISPLAY " << (c.pc98_display ? c.pc98_display : "unset") << ", input "
            << (c.input ? c.input : "unset");
    }
}

// One line each; what a box cannot show, and what was never listed, is counted on the last line.
TEST(BoxList, ShowsEachLineThenCountsTheRest) {
    auto numbered = [](std::size_t n) {
        std::vector<std::string> lines;
        for (std::size_t i = 1; i <= n; ++i) lines.push_back("w" + std::to_string(i));
        return lines;
    };
    // The expected text: the first n lines and then the count, or no final newline when there is
    // no count.
    auto joined = [&](std::size_t n, const std::string& last) {
        std::string text;
        for (const std::string& line : numbered(n)) text += line + "\n";
        return last.empty() ? text.substr(0, text.size() - 1) : text + last;
    };
    // The numbers below are worked out for this limit, so changing it stops the build here.
    static_assert(box_lines_at_most == 12);
    EXPECT_EQ(box_list({}), "");
    EXPECT_EQ(box_list({}, 4), "4 more");
    EXPECT_EQ(box_list(numbered(1)), "w1");
    EXPECT_EQ(box_list(numbered(12)), joined(12, ""));
    // Twelve lines fit as they are, but with thirteen the last line is needed for the count: 11
    // shown, 2 left.
    EXPECT_EQ(box_list(numbered(13)), joined(11, "2 more"));
    EXPECT_EQ(box_list(numbered(11), 1), joined(11, "1 more"));
    EXPECT_EQ(box_list(numbered(12), 1), joined(11, "2 more"));
    // 20 - 11 = 9 lines do not fit, and with the 30 never listed that makes 39.
    EXPECT_EQ(box_list(numbered(20), 30), joined(11, "39 more"));
}

}  // namespace
}  // namespace machine
