/*
 * Checks how a text script feeds mouse and key input to a Machine. A test writes its script into a
 * scratch folder, builds a Machine from a Config that names it, and reads the input back through
 * int 33h, int 18h, kbhit and getch as a program would. Those reads are what move the script
 * forward, so the order of the calls is part of what is tested. A malformed script fails in the
 * Machine constructor, while a used-up one ends the run later, by a ScriptEnded thrown out of a
 * poll.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "machine/host/machine.h"
#include "machine/host/state.h"
#include "scratch_dir.h"

namespace machine {
namespace {

namespace fs = std::filesystem;

struct Poll {
    // The buttons are bits: 1 is left, 2 is right, 3 is both held.
    int x, y, buttons;
    bool operator==(const Poll&) const = default;
};

// Lets a failed EXPECT_EQ show the poll as text; it stands in Poll's own namespace so that gtest's
// lookup finds it.
std::ostream& operator<<(std::ostream& out, const Poll& p) {
    return out << "(" << p.x << ", " << p.y << ", buttons " << p.buttons << ")";
}

class ScriptTest : public ::testing::Test {
  protected:
    Config scripted(const std::string& text) {
        Config config;
        config.input_script = scratch.write("input.txt", text);
        return config;
    }
    static Poll poll(Machine& m) {
        // Function 3 of int 33h reports x in CX, y in DX and the buttons in BX, hence the order of
        // the returned fields.
        Regs r{3};
        m.int33(r);
        return {r.cx, r.dx, r.bx};
    }
    // Polls the mouse until the machine ends the run: the status it hands back and what it said.
    struct RunEnd {
        int status;
        std::string said;
    };
    // The loop has no exit but the exception, so a machine that never ended its run would hang the
    // test here. Capturing starts before the first poll because the message is already written
    // when ScriptEnded arrives.
    static RunEnd poll_until_end(Machine& m) {
        ::testing::internal::CaptureStderr();
        try {
            for (;;) poll(m);
        } catch (const ScriptEnded& ended) {
            return {ended.status, ::testing::internal::GetCapturedStderr()};
        }
    }
    test_support::ScratchDir scratch{"script"};
    // Refers into scratch, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    const fs::path& dir = scratch.root();
};

TEST_F(ScriptTest, BadLineIsRefusedWithItsNumber) {
    // Some of these fail only through a rule tested elsewhere: in "move 1#2" the hash starts a
    // comment and leaves "move 1" with one number, and "press #left" is left without a button.
    // "MOVE" shows that command words are case-sensitive.
    const char* bad_lines[] = {
        "jump 1 2",        "move 1",       "move a 2",     "move 1 2 3", "press middle", "release",
        "click shift 1 2", "click left 1", "click up 1 2", "key",        "key toolong",  "key 256",
        "key ctrl-1",      "wait",         "wait -1",      "wait 1.5",   "snap",         "type",
        "MOVE 1 2",        "move 1#2",     "press #left",  "key #x",
    };
    for (const char* line : bad_lines) {
        // The comment and the blank line count too, so the bad line is number 4.
        Config config = scripted(std::string("# comment\n\nmove 1 1\n") + line + "\nwait 1\n");
        try {
            Machine m(config);
            ADD_FAILURE() << "accepted: " << line;
        } catch (const std::invalid_argument& e) {
            std::string message = e.what();
            EXPECT_NE(message.find(config.input_script), std::string::npos) << message;
            EXPECT_NE(message.find("line 4"), std::string::npos) << message;
        }
    }
}

TEST_F(ScriptTest, MissingScriptIsNamed) {
    Config config;
    config.input_script = (dir / "absent.txt").string();
    try {
        Machine m(config);
        ADD_FAILURE();
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("absent.txt"), std::string::npos);
    }
}

TEST_F(ScriptTest, FolderAsScriptIsRefusedNotTakenAsEmpty) {
    Config config;
    // A folder does exist, so a check for existence alone would let it through as a script without
    // commands.
    config.input_script = dir.string();
    try {
        Machine m(config);
        ADD_FAILURE();
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find(dir.string() + " cannot be read"), std::string::npos)
            << e.what();
    }
}

TEST_F(ScriptTest, PressAndReleaseAreEachSeenByExactlyOnePoll) {
    // Six commands for six polls, one applied by each. If a poll applied two, a press and its
    // release could cancel out before the program saw the button.
    Machine m(
        scripted("move 10 20\npress left\nrelease left\npress right  # trailing\n"
                 "press left\nrelease right\n"));
    uint64_t start = m.retrace_count();
    EXPECT_EQ(poll(m), (Poll{10, 20, 0}));
    EXPECT_EQ(poll(m), (Poll{10, 20, 1}));
    EXPECT_EQ(poll(m), (Poll{10, 20, 0}));
    EXPECT_EQ(poll(m), (Poll{10, 20, 2}));
    EXPECT_EQ(poll(m), (Poll{10, 20, 3}));
    EXPECT_EQ(poll(m), (Poll{10, 20, 1}));
    EXPECT_EQ(m.retrace_count(), start);    // polls that apply a command take no time
    EXPECT_EQ(poll(m), (Poll{10, 20, 1}));  // used up: nothing new, one retrace a poll
    EXPECT_EQ(m.retrace_count(), start + 1);
}

// Shift is held from its press to its release, as the keyboard BIOS's shift state (int 18h,
// AH = 02h) tells; the mouse buttons do not see it.
TEST_F(ScriptTest, ShiftIsHeldFromItsPressToItsRelease) {
    Machine m(scripted("move 1 2\npress shift\npress left\nrelease shift\nrelease left\n"));
    // Asks for the shift state without polling the mouse, so it does not move the script. AH keeps
    // the 02h of the call; bit 0 of AL is shift, so 0x0201 means held.
    auto shift = [&m] {
        Regs r{0x0200};
        m.int18(r);
        return r.ax;
    };
    EXPECT_EQ(poll(m), (Poll{1, 2, 0}));
    EXPECT_EQ(shift(), 0x0200);
    EXPECT_EQ(poll(m), (Poll{1, 2, 0}));
    EXPECT_EQ(shift(), 0x0201);
    EXPECT_EQ(poll(m), (Poll{1, 2, 1}));
    EXPECT_EQ(shift(), 0x0201);
    EXPECT_EQ(poll(m), (Poll{1, 2, 1}));
    EXPECT_EQ(shift(), 0x0200);
    EXPECT_EQ(poll(m), (Poll{1, 2, 0}));
    EXPECT_EQ(m.unknown_port_accesses(), 0u);
}

TEST_F(ScriptTest, ClickIsMovePressRelease) {
    // A click spreads over three polls: the pointer arrives first, then the button goes down, then
    // up. Coordinates off the screen are accepted and clamped, 700 to 639 and -3 to 0.
    Machine m(scripted("click right 700 -3\nclick left 5 6\n"));
    EXPECT_EQ(poll(m), (Poll{639, 0, 0}));  // clamped to the screen
    EXPECT_EQ(poll(m), (Poll{639, 0, 2}));
    EXPECT_EQ(poll(m), (Poll{639, 0, 0}));
    EXPECT_EQ(poll(m), (Poll{5, 6, 0}));
    EXPECT_EQ(poll(m), (Poll{5, 6, 1}));
    EXPECT_EQ(poll(m), (Poll{5, 6, 0}));
}

TEST_F(ScriptTest, WaitLetsRetracesPassWithoutChange) {
    Machine m(scripted("move 1 2\nwait 3\nmove 3 4\nwait 0\nmove 5 6\n"));
    EXPECT_EQ(poll(m), (Poll{1, 2, 0}));
    uint64_t start = m.retrace_count();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(poll(m), (Poll{1, 2, 0}));
    EXPECT_EQ(m.retrace_count(), start + 3);
    EXPECT_EQ(poll(m), (Poll{3, 4, 0}));
    EXPECT_EQ(poll(m), (Poll{5, 6, 0}));  // wait 0 takes no poll
}

TEST_F(ScriptTest, KeyWaitsUntilItIsRead) {
    Machine m(scripted("key a\nmove 9 9\nkey enter\n"));
    EXPECT_TRUE(m.kbhit());
    // The position before any move is not this test's concern, so two polls are compared with each
    // other instead of with fixed numbers.
    Poll before = poll(m);
    EXPECT_EQ(poll(m), before);  // the move waits behind the unread key
    EXPECT_EQ(m.getch(), 'a');
    EXPECT_FALSE(m.kbhit());
    EXPECT_EQ(poll(m), (Poll{9, 9, 0}));
    EXPECT_TRUE(m.kbhit());
    EXPECT_EQ(m.getch(), key_enter);
}

TEST_F(ScriptTest, KeyNames) {
    struct Case {
        const char* word;
        int code;
    };
    // A single digit is the character itself, so "7" gives 55, while two digits are a code, so
    // "65" gives 65 and "00" gives 0. A ctrl- letter counts from 1 in either case: c is 3, Z is
    // 26.
    const Case cases[] = {
        {"esc", 27},     {"enter", 13}, {"bs", 8},      {"del", 4},    {"left", 0x1d},
        {"right", 0x1c}, {"up", 0x1e},  {"down", 0x1f}, {"ctrl-c", 3}, {"ctrl-Z", 26},
        {"65", 65},      {"7", '7'},    {"#", '#'},     {"q", 'q'},    {"00", 0},
    };
    std::string text;
    for (const Case& c : cases) text += std::string("key ") + c.word + "\n";
    Machine m(scripted(text));
    for (const Case& c : cases) EXPECT_EQ(m.getch(), c.code) << c.word;
}

TEST_F(ScriptTest, HashStartsACommentAnywhereExceptAsTheKeyNamed) {
    Machine m(
        scripted("move 10 20#note\nwait 1#\npress left# x\n   # indented\n"
                 "release left  # after blanks\nkey a#b\nkey #\nkey # # the hash key\n"));
    EXPECT_EQ(poll(m), (Poll{10, 20, 0}));
    uint64_t start = m.retrace_count();
    EXPECT_EQ(poll(m), (Poll{10, 20, 0}));
    EXPECT_EQ(m.retrace_count(), start + 1);  // the wait took one poll
    EXPECT_EQ(poll(m), (Poll{10, 20, 1}));
    EXPECT_EQ(poll(m), (Poll{10, 20, 0}));
    for (int key : {'a', '#', '#'}) EXPECT_EQ(m.getch(), key);
}

TEST_F(ScriptTest, TypeTakesTheRestOfTheLine) {
    Machine m(scripted("type ab #c d\nkey x\n"));
    // After "type" the hash is an ordinary character and inner blanks are kept: seven keys come
    // from the first line, and the x from the next command.
    for (char c : std::string("ab #c dx")) EXPECT_EQ(m.getch(), c);
}

TEST_F(ScriptTest, GetchPollsUntilAKeyComes) {
    Machine m(scripted("move 1 1\nwait 2\nkey x\n"));
    uint64_t start = m.retrace_count();
    // One getch works through the whole script: the move costs no time, the wait two retraces, and
    // then the key is there.
    EXPECT_EQ(m.getch(), 'x');
    EXPECT_EQ(m.retrace_count(), start + 2);
    EXPECT_EQ(m.state().mouse.x, 1);
}

TEST_F(ScriptTest, SnapRunsWhenReached) {
    fs::path first = dir / "first.png", second = dir / "second.png";
    Machine m(scripted("snap " + first.string() + "\nmove 1 1\nsnap " + second.string() + "\n"));
    // A snap takes no poll of its own. The first has run by the time kbhit returns; the second
    // stays behind the move and runs within the poll that applies it.
    EXPECT_FALSE(m.kbhit());
    EXPECT_TRUE(fs::exists(first));
    EXPECT_FALSE(fs::exists(second));
    poll(m);
    EXPECT_TRUE(fs::exists(second));
}

TEST_F(ScriptTest, MouseResetFindsAPointingDevice) {
    Machine m(scripted("move 1 1\n"));
    Regs reset{0};
    m.int33(reset);
    EXPECT_EQ(reset.ax, 0xffff);
    EXPECT_EQ(reset.bx, 2);
}

TEST_F(ScriptTest, UsedUpScriptEndsTheProgram) {
    fs::path snapshot = dir / "end.png";
    Config config = scripted("move 1 1\n");
    config.snapshot = snapshot.string();
    Machine m(config);
    // Must be read before the run, since the field is 0 once the program has ended and the owner
    // check below needs the old value.
    const uint16_t program = m.state().program_psp;
    const RunEnd end = poll_until_end(m);
    EXPECT_EQ(end.status, 3);
    EXPECT_EQ(end.said, "input script ended\n");
    EXPECT_TRUE(fs::exists(snapshot));
    EXPECT_EQ(m.state().program_psp, 0) << "the program has ended";
    for (const MemoryBlock& block : DosMemory(m.state().memory).chain())
        EXPECT_NE(block.owner, program);
    // The end is handed back once: what runs while the program unwinds gets no more input.
    EXPECT_NO_THROW(poll(m));
    EXPECT_EQ(m.getch(), -1);
}

TEST_F(ScriptTest, RunEndsAtTheHundredThousandthPollAfterTheScript) {
    Machine m(scripted("move 1 1\n"));
    poll(m);  // the script's last command
    const uint64_t start = m.retrace_count();
    // These are 99999 polls, one short of the limit; the poll after them is the one that throws.
    for (int i = 1; i < 100000; ++i) poll(m);
    EXPECT_EQ(m.retrace_count(), start + 99999);  // still running, one retrace a poll
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(poll(m), ScriptEnded);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "input script ended\n");
}

TEST_F(ScriptTest, UnreadKeyEndsTheProgramToo) {
    // The key is never read, so the move behind it is never reached. Polls stuck at the key must
    // still count towards the end, or such a program would run for ever.
    Machine m(scripted("key a\nmove 1 1\n"));
    const RunEnd end = poll_until_end(m);
    EXPECT_EQ(end.status, 3);
    EXPECT_EQ(end.said, "input script ended\n");
}

}  // namespace
}  // namespace machine
