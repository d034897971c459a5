/*
 * Checks how programs share one machine image: who may change it, what is written back at
 * shutdown, what a child program leaves in its parent's machine, and how the environment sets the
 * display, the memory size and the image's place. The BootTest fixture points PC98_MACHINE at an
 * image in a folder of the test's own; the tests boot a program, look at the machine's state and
 * move the machine into shutdown. The environment belongs to the whole process, so variables are
 * set just before a boot and put back afterwards.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "machine/chips/ports.h"
#include "machine/host/image_lock.h"
#include "machine/host/machine.h"
#include "machine/host/state.h"
#include "scratch_dir.h"

namespace machine {
namespace {

namespace fs = std::filesystem;

// Each test boots from its own folder with a clean machine environment.
class BootTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The "state" folder is not made here, so a first boot has to succeed without it.
        image = dir / "state" / "machine.img";
        // DISPLAY and WAYLAND_DISPLAY go too, or the tests would behave differently on a desktop
        // than on a machine without one.
        for (const char* name : {"PC98_DISPLAY", "PC98_INPUT", "PC98_SNAPSHOT", "PC98_SCALE",
                                 "PC98_MEMORY_KB", "DISPLAY", "WAYLAND_DISPLAY"})
            ::unsetenv(name);
        ::setenv("PC98_MACHINE", image.c_str(), 1);
    }
    void TearDown() override { ::unsetenv("PC98_MACHINE"); }
    // Boots and returns what it wrote to the standard error stream.
    std::string boot_quietly(Boot& result, const char* program, bool changes) {
        ::testing::internal::CaptureStderr();
        result = boot(program, changes);
        return ::testing::internal::GetCapturedStderr();
    }
    // scratch must be declared before dir: members are initialized in the order of their
    // declaration, and dir refers to the root that scratch owns.
    test_support::ScratchDir scratch{"boot"};
    const fs::path& dir = scratch.root();
    fs::path image;
};

TEST_F(BootTest, SecondChangingProgramIsRefusedWhileTheFirstRuns) {
    // This machine stays booted until its shutdown further down, and with it the lock that the
    // second boot runs into.
    Boot first = boot("kolva", true);
    ASSERT_EQ(first.status, 0);
    Boot second;
    std::string message = boot_quietly(second, "pc98", true);
    EXPECT_NE(second.status, 0);
    EXPECT_EQ(second.machine, nullptr);
    // The standard error stream gets the program's name in front and a line end; Boot::error holds
    // the bare sentence.
    EXPECT_EQ(message, "pc98: machine image " + image.string() + " is in use by another program\n");
    EXPECT_EQ(second.error, "machine image " + image.string() + " is in use by another program");

    Boot reader = boot("vintra", false);  // reading takes no lock
    EXPECT_EQ(reader.status, 0);
    EXPECT_EQ(shutdown(std::move(reader.machine), 0), 0);

    EXPECT_EQ(shutdown(std::move(first.machine), 0), 0);
    Boot third = boot("pc98", true);  // the lock went with the first program
    EXPECT_EQ(third.status, 0);
    EXPECT_EQ(shutdown(std::move(third.machine), 0), 0);
}

// A program started by the image's holder on its machine works under the holder's grant; any
// other socket the variable may name, or none, leaves the image in use.
TEST_F(BootTest, OnlyTheHoldersHandedDownLockStandsForTheLock) {
    Boot holder = boot("kolva", true);
    ASSERT_EQ(holder.status, 0);
    std::ofstream(dir / "plain") << "no socket";
    struct Case {
        const char* what;
        std::optional<std::string> variable;
    } cases[] = {
        {"no variable", std::nullopt},
        {"no path", "3x"},
        {"no socket there", (dir / "missing").string()},
        {"a file that is no socket", (dir / "plain").string()},
        {"the lock file", image.string() + ".lock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.variable)
            ::setenv(lock_socket_variable, c.variable->c_str(), 1);
        else
            ::unsetenv(lock_socket_variable);
        Boot child;
        const std::string message = boot_quietly(child, "pc98", true);
        EXPECT_NE(child.status, 0) << message;
        EXPECT_NE(message.find("is in use by another program"), std::string::npos) << message;
        EXPECT_EQ(std::getenv(lock_socket_variable), nullptr);  // never passed on as it came
    }
    // The holder's own child takes the image from it and writes it back through it.
    ASSERT_EQ(holder.machine->run_program({POKE_MEMORY, "0x5a"}), 0);
    // The child's byte can be seen here only if its machine was read back into the holder's, since
    // the two are separate processes.
    EXPECT_EQ(holder.machine->state().planes.byte(0, 0), 0x5a);
    // The child's end left the lock with its holder.
    Boot outside;
    // The boot of the last case removed the variable, so this one comes without a grant and must
    // find the lock still held.
    EXPECT_NE(boot_quietly(outside, "pc98", true), "");
    EXPECT_NE(outside.status, 0);
    EXPECT_EQ(shutdown(std::move(holder.machine), 0), 0);
}

TEST_F(BootTest, ChangingProgramWritesTheMachineBack) {
    Boot first = boot("pc98", true);
    ASSERT_EQ(first.status, 0);
    first.machine->state().planes.set_byte(1, 1234, 0x42);
    // The order matters: the index port selects entry 2, and the green port then writes to the
    // selected entry.
    first.machine->outp(machine::port_palette_index, 2);
    first.machine->outp(machine::port_palette_green, 9);
    // Taken before the farmalloc below, so it is the free memory without that block. The block is
    // never freed, and the second boot can match this figure only if it starts without the first
    // program's blocks.
    uint32_t free_bytes = first.machine->farcoreleft();
    first.machine->farmalloc(5000);
    // The exit status given to shutdown comes back when the image was written, so 7 also shows
    // that no error replaced it.
    EXPECT_EQ(shutdown(std::move(first.machine), 7), 7);
    ASSERT_TRUE(fs::exists(image));

    Boot second = boot("kolva", true);
    ASSERT_EQ(second.status, 0);
    EXPECT_EQ(second.machine->state().planes.byte(1, 1234), 0x42);
    EXPECT_EQ(second.machine->state().palette.entries[2].green, 9);
    EXPECT_EQ(second.machine->farcoreleft(), free_bytes);  // the first program's blocks are gone
    shutdown(std::move(second.machine), 0);
}

// A child runs beside the program that started it, which finds its own blocks as it left them
// when the child ends, whatever the child wrote there, and the rest of the machine as the child
// left it.
TEST_F(BootTest, AChildsWritesIntoTheRunningProgramsBlocksAreUndone) {
    Boot parent = boot("kolva", true);
    ASSERT_EQ(parent.status, 0);
    Machine& m = *parent.machine;
    constexpr uint32_t size = 4096;
    const FarPtr block = m.farmalloc(size);
    ASSERT_FALSE(block.is_null());
    uint8_t* bytes = m.far_bytes(block, size);
    // The bytes at the four offsets poked below come out as 0x01, 0x01, 0xf3 and 0xfa. None equals
    // the child's 0xee, so a byte that was not restored is sure to differ.
    for (uint32_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 7 + 1);
    const std::vector<uint8_t> before(bytes, bytes + size);
    // A segment counts units of 16 bytes: segment 0x2000 starts at linear address 0x20000.
    const uint32_t start = uint32_t(block.segment) * 16;
    std::vector<std::string> child{POKE_MEMORY, "0xee"};  // the first byte, the middle, the end
    // With a size of 4096 these are the offsets 0, 2048, 4094 and 4095, passed on as linear
    // addresses in decimal.
    for (uint32_t offset : {0u, size / 2, size - 2, size - 1})
        child.push_back(std::to_string(start + offset));
    ASSERT_EQ(m.run_program(child), 0);
    // Without this check the test would also pass if the child's machine were dropped altogether,
    // as the block would then be unchanged anyway.
    EXPECT_EQ(m.state().planes.byte(0, 0), 0xee) << "the child's machine was not read back";
    // The pointer is fetched again because the machine was read back in between, and the old one
    // need not point at the block any more.
    bytes = m.far_bytes(block, size);
    std::vector<uint32_t> changed;
    // Collecting the offsets gives one failure that lists them all, instead of one for each byte.
    for (uint32_t i = 0; i < size; ++i)
        if (bytes[i] != before[i]) changed.push_back(i);
    EXPECT_EQ(changed, std::vector<uint32_t>{})
        << "offsets in the block that kept the child's byte";
    EXPECT_EQ(shutdown(std::move(parent.machine), 0), 0);
}

TEST_F(BootTest, ReadingProgramNeverWrites) {
    Boot reader = boot("vintra", false);
    ASSERT_EQ(reader.status, 0);
    // Gives the machine a change, so that a shutdown that did write would have something to keep.
    reader.machine->state().planes.set_byte(0, 0, 1);
    EXPECT_EQ(shutdown(std::move(reader.machine), 0), 0);
    EXPECT_FALSE(fs::exists(image));
    EXPECT_FALSE(fs::exists(image.string() + ".lock"));
}

TEST_F(BootTest, DamagedImageIsRefusedAndKept) {
    fs::create_directories(image.parent_path());
    std::ofstream(image) << "not a machine";
    // Both kinds of boot must refuse the file, with and without taking the lock.
    for (bool changes : {true, false}) {
        Boot result;
        std::string message = boot_quietly(result, "kolva", changes);
        EXPECT_NE(result.status, 0);
        EXPECT_NE(message.find("machine image " + image.string() + " is not a machine image"),
                  std::string::npos)
            << message;
    }
    std::ifstream in(image);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "not a machine");
    Boot again;  // a refused boot released its lock, so this one fails on the image again
    EXPECT_NE(boot_quietly(again, "pc98", true).find("is not a machine image"), std::string::npos);
}

TEST_F(BootTest, EnvironmentErrorsAreNamed) {
    struct Case {
        const char* variable;
        std::string value;
        std::string message;
    };
    fs::path script = dir / "bad.txt";
    std::ofstream(script) << "move 1 1\nfly away\n";
    // The message column holds only the part that names the culprit; the loop looks for it
    // anywhere in the output. "64k" starts with a usable number, so the letter after it must be
    // noticed.
    const Case cases[] = {
        {"PC98_DISPLAY", "bogus", "unknown display bogus"},
        {"PC98_MEMORY_KB", "12", "PC98_MEMORY_KB"},
        {"PC98_MEMORY_KB", "64k", "PC98_MEMORY_KB"},
        {"PC98_SCALE", "0", "PC98_SCALE"},
        {"PC98_INPUT", script.string(), script.string() + " line 2"},
    };
    for (const Case& c : cases) {
        ::setenv(c.variable, c.value.c_str(), 1);
        Boot result;
        std::string message = boot_quietly(result, "kolva", true);
        ::unsetenv(c.variable);
        EXPECT_NE(result.status, 0) << c.variable;
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        // Searching backwards from position 0 can match only at the very start, so this asks for
        // the program's name as a prefix.
        EXPECT_EQ(message.rfind("kolva: ", 0), 0u) << message;
    }
    // None of the refused boots may have left a new image behind.
    EXPECT_FALSE(fs::exists(image));
}

TEST_F(BootTest, NewImageTakesItsMemorySizeFromTheEnvironment) {
    ::setenv("PC98_MEMORY_KB", "128", 1);
    Boot first = boot("pc98", true);
    ::unsetenv("PC98_MEMORY_KB");
    ASSERT_EQ(first.status, 0);
    EXPECT_EQ(first.machine->state().memory.size(), 128u * 1024);
    shutdown(std::move(first.machine), 0);
    // The variable is gone by now, and a new image would get 640 KB without it, as the next test
    // shows. The 128 KB can therefore come only from the image.
    Boot second = boot("pc98", true);  // an existing image keeps its size
    ASSERT_EQ(second.status, 0);
    EXPECT_EQ(second.machine->state().memory.size(), 128u * 1024);
    shutdown(std::move(second.machine), 0);
}

TEST_F(BootTest, MemorySizeOfANewImageDoesNotStopAnExistingOne) {
    Boot first = boot("pc98", true);
    ASSERT_EQ(first.status, 0);
    shutdown(std::move(first.machine), 0);
    ::setenv("PC98_MEMORY_KB", "32", 1);  // too small for any program, but no new image is made
    Boot second = boot("kolva", true);
    ::unsetenv("PC98_MEMORY_KB");
    ASSERT_EQ(second.status, 0);
    // 640 KB is the size the first boot gave the image with no variable set; the 32 is not applied
    // to it.
    EXPECT_EQ(second.machine->state().memory.size(), 640u * 1024);
    shutdown(std::move(second.machine), 0);
}

TEST_F(BootTest, DefaultImageLivesInTheStateFolder) {
    ::unsetenv("PC98_MACHINE");
    // Read before the variable is changed, so that the test can put it back. An unset variable is
    // kept as an empty string, and both end up unset.
    std::string saved_state = std::getenv("XDG_STATE_HOME") ? std::getenv("XDG_STATE_HOME") : "";
    ::setenv("XDG_STATE_HOME", (dir / "xdg").c_str(), 1);
    Boot result = boot("pc98", true);
    ASSERT_EQ(result.status, 0);
    shutdown(std::move(result.machine), 0);
    EXPECT_TRUE(fs::exists(dir / "xdg" / "pc98" / "machine.img"));
    if (saved_state.empty())
        ::unsetenv("XDG_STATE_HOME");
    else
        ::setenv("XDG_STATE_HOME", saved_state.c_str(), 1);
}

TEST_F(BootTest, DefaultImageFallsBackToHomeWithoutAStateFolder) {
    const fs::path in_home = dir / "home" / ".local" / "state" / "pc98" / "machine.img";
    struct Case {
        const char* name;
        // Unset and empty are separate cases here, which is why this is an optional and not a
        // plain string.
        std::optional<std::string> xdg_state_home;  // unset when empty
        fs::path expected;
    };
    const Case cases[] = {
        {"state folder", (dir / "xdg").string(), dir / "xdg" / "pc98" / "machine.img"},
        {"no state folder", std::nullopt, in_home},
        {"empty state folder", "", in_home},
        {"relative state folder", "xdg", in_home},
    };
    // Returns a copy, because the pointer from getenv may no longer be valid once setenv changes
    // the variable.
    auto saved = [](const char* name) {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    const std::optional<std::string> saved_state = saved("XDG_STATE_HOME"),
                                     saved_home = saved("HOME");
    ::unsetenv("PC98_MACHINE");
    ::setenv("HOME", (dir / "home").c_str(), 1);
    for (const Case& c : cases) {
        // Both places are emptied before each case, or an image left by an earlier one would
        // satisfy the check at the end. Three of the four cases expect the same path under HOME.
        fs::remove_all(dir / "xdg");
        fs::remove_all(dir / "home");
        if (c.xdg_state_home)
            ::setenv("XDG_STATE_HOME", c.xdg_state_home->c_str(), 1);
        else
            ::unsetenv("XDG_STATE_HOME");
        Boot result = boot("pc98", true);
        EXPECT_EQ(result.status, 0) << c.name;
        shutdown(std::move(result.machine), 0);
        EXPECT_TRUE(fs::exists(c.expected)) << c.name;
    }
    // Restores both variables and keeps the difference between one that was unset and one that was
    // empty.
    for (auto [name, value] : {std::pair{"XDG_STATE_HOME", saved_state}, {"HOME", saved_home}}) {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
}

TEST_F(BootTest, WithoutADisplayThereIsNoWindowAndNoPointingDevice) {
    Boot result = boot("kolva", true);  // PC98_DISPLAY, DISPLAY and WAYLAND_DISPLAY unset
    ASSERT_EQ(result.status, 0);
    Regs reset{0};
    // Function 0 of interrupt 33h resets the mouse driver; ax = 0 in its answer means that there
    // is none, and bx would hold the number of buttons.
    result.machine->int33(reset);
    EXPECT_EQ(reset.ax, 0);
    EXPECT_EQ(reset.bx, 0);
    shutdown(std::move(result.machine), 0);
}

// A program that takes input is told how to run without a display before it starts; one that
// has a script, a display named, or no input to take hears nothing.
TEST_F(BootTest, WithoutADisplayOrAScriptAProgramThatTakesInputIsToldHowToRun) {
    struct Case {
        const char* name;
        const char* display;  // PC98_DISPLAY, null for unset
        bool script;
        bool takes_input;
        bool told;
    };
    const Case cases[] = {
        {"nothing set", nullptr, false, true, true},
        {"input script", nullptr, true, true, false},
        {"display none", "none", false, true, false},
        {"no input taken", nullptr, false, false, false},
    };
    const fs::path script = dir / "input.txt";
    // The script must be valid, since a bad one makes the boot itself fail.
    std::ofstream(script) << "key esc\n";
    for (const Case& c : cases) {
        // Each variable is either set or unset in every case, so nothing carries over from the
        // case before.
        if (c.display)
            ::setenv("PC98_DISPLAY", c.display, 1);
        else
            ::unsetenv("PC98_DISPLAY");
        if (c.script)
            ::setenv("PC98_INPUT", script.c_str(), 1);
        else
            ::unsetenv("PC98_INPUT");
        ::testing::internal::CaptureStderr();
        Boot result = boot("kolva", true, c.takes_input);
        // The capture ends before shutdown, so the text compared below is only what the boot
        // wrote.
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(result.status, 0) << c.name;
        shutdown(std::move(result.machine), 0);
        if (c.told) {
            EXPECT_EQ(err,
                      "kolva: there is no display; to run without a display, set "
                      "PC98_DISPLAY=none and PC98_INPUT to an input script\n")
                << c.name;
        } else {
            // The whole output must be empty, not just free of the hint.
            EXPECT_EQ(err, "") << c.name;
        }
    }
}

TEST_F(BootTest, SnapshotIsWrittenAtShutdown) {
    fs::path snapshot = dir / "end.png";
    ::setenv("PC98_SNAPSHOT", snapshot.c_str(), 1);
    // The variable is unset again before shutdown, so the path has to be taken at boot and kept
    // with the machine. The picture is written even for a program that only reads the image.
    Boot reader = boot("vintra", false);
    ::unsetenv("PC98_SNAPSHOT");
    ASSERT_EQ(reader.status, 0);
    EXPECT_EQ(shutdown(std::move(reader.machine), 0), 0);
    EXPECT_TRUE(fs::exists(snapshot));
}

}  // namespace
}  // namespace machine
