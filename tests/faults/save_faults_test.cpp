// Saving the colour file and writing the state file when the disk refuses: a file-size limit
// (with the limit's signal ignored, and with it ending the program) and a read-only folder. The
// previous file stays whole and the failure is reported with the editor's message. A colour file
// of two hard links is written in place: a failed write puts its bytes back, and a save killed
// on the way leaves them in a backup beside it.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "child_process.h"
#include "kolva/app.h"
#include "kolva/bank/colour_file_saves.h"
#include "kolva/bank/palette_files.h"
#include "kolva/settings/state_file.h"
#include "machine/host/in_place_backup.h"
#include "machine/host/machine.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

enum class Fault { none, size_limit, size_limit_signal, read_only_folder };
enum class Target { colour_file, linked_colour_file, state_file };

struct Case {
    const char* name;
    Target target;
    Fault fault;
};
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

const std::string old_colours(512, '\x11');  // 16 old-format sets, every entry (1, 1, 1)
const std::string old_linked(64, '\x11');    // 2 sets, so that a limit lets the backup through
const std::string old_state =
    "position 10, 20\nabout.position 30, 40\nfiles.position 50, 60\n"
    "files.sort False\nfiles.lower False\nfiles.stat True\nfiles.mask False\n";

// The save itself, in the child. The limits are below the size of either file.
int save(const Case& c, const fs::path& file) {
    machine::Machine machine;
    if (c.target != Target::state_file) {
        kolva::App app(machine);
        for (int16_t row = 1; row <= 16; ++row)
            for (int16_t column = 0; column < 16; ++column)
                app.palette.write_cell(row, column, machine::PaletteEntry{3, 4, 5});
        const kolva::SaveResult result =
            kolva::save_palette_file(app.palette_io(), 1, file.c_str());
        return result == kolva::SaveResult::saved ? 0 : 1;
    }
    kolva::Options options;
    std::strncpy(options.program_dir.data(), file.parent_path().c_str(),
                 options.program_dir.size() - 1);
    kolva::Settings settings;  // its defaults differ from the old file in every line
    kolva::write_state_file(machine, options, settings);
    return 0;
}

int apply_fault(Fault fault, Target target) {
    if (fault == Fault::size_limit || fault == Fault::size_limit_signal) {
        if (fault == Fault::size_limit) ::signal(SIGXFSZ, SIG_IGN);
        // A linked file's limit lets its backup through: the previous bytes and a head.
        const rlim_t size = target == Target::linked_colour_file ? 400 : 64;
        const rlimit limit{size, size};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return faults::cannot_set_up;
    }
    if (fault == Fault::read_only_folder && !faults::drop_root()) return faults::cannot_set_up;
    return 0;
}

class SaveFault : public ::testing::TestWithParam<Case> {};

TEST_P(SaveFault, KeepsThePreviousFileWhole) {
    const Case& c = GetParam();
    test_support::ScratchDir folder("faults");
    const bool colours = c.target != Target::state_file;
    const bool linked = c.target == Target::linked_colour_file;
    const fs::path file = folder.root() / (colours ? "colours.kcf" : "kolvastat");
    const std::string& before = linked ? old_linked : colours ? old_colours : old_state;
    std::ofstream(file, std::ios::binary) << before;
    const fs::path twin = folder.root() / "twin.kcf";
    if (linked) fs::create_hard_link(file, twin);
    const std::ptrdiff_t files = linked ? 2 : 1;
    if (c.fault == Fault::read_only_folder) fs::permissions(folder.root(), fs::perms(0555));

    const faults::ChildResult child = faults::run_in_child([&] {
        if (int setup = apply_fault(c.fault, c.target)) return setup;
        return save(c, file);
    });
    if (child.exit_code == faults::cannot_set_up) GTEST_SKIP() << "the fault cannot be set up";

    const std::string quoted = "``" + file.string() + "''";
    switch (c.fault) {
        case Fault::none:
            EXPECT_EQ(child.exit_code, 0) << child.err;
            EXPECT_EQ(child.err, "");
            EXPECT_NE(read_all(file), before) << "the save did not reach the file";
            break;
        case Fault::size_limit:
            EXPECT_NE(child.err.find(quoted + " write error!"), std::string::npos) << child.err;
            break;
        case Fault::size_limit_signal:
            EXPECT_EQ(child.signal, SIGXFSZ) << child.err;
            break;
        case Fault::read_only_folder:
            EXPECT_NE(child.err.find(quoted + " open error!"), std::string::npos) << child.err;
            break;
    }
    if (linked) {
        EXPECT_EQ(fs::hard_link_count(file), 2u) << "the links were parted";
        EXPECT_EQ(read_all(twin), read_all(file));
    }
    const bool killed = c.fault == Fault::size_limit_signal;
    if (c.fault != Fault::none && !(linked && killed)) {
        EXPECT_EQ(read_all(file), before) << "the previous file was damaged";
        if (colours && !killed) {
            EXPECT_EQ(child.exit_code, 1);
        }
    }
    // Only a save that was killed may leave its unfinished new file behind; one that wrote in
    // place leaves the previous bytes in a backup.
    if (!killed) {
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.root()), fs::directory_iterator()),
                  files)
            << "a temporary file was left behind";
    } else if (linked) {
        std::vector<std::string> backups = machine::stale_files(folder.root(), ".kolva-keep.");
        ASSERT_EQ(backups.size(), 1u);
        const std::string kept = read_all(backups[0]);
        const auto backup =
            machine::read_backup({reinterpret_cast<const uint8_t*>(kept.data()), kept.size()});
        ASSERT_TRUE(backup && backup->sound);
        EXPECT_EQ(std::string(backup->backup.old_bytes.begin(), backup->backup.old_bytes.end()),
                  before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SaveFault,
    ::testing::Values(
        Case{"colour_file_saved", Target::colour_file, Fault::none},
        Case{"colour_file_size_limit", Target::colour_file, Fault::size_limit},
        Case{"colour_file_killed_by_size_limit", Target::colour_file, Fault::size_limit_signal},
        Case{"colour_file_read_only_folder", Target::colour_file, Fault::read_only_folder},
        Case{"linked_colour_file_saved", Target::linked_colour_file, Fault::none},
        Case{"linked_colour_file_size_limit", Target::linked_colour_file, Fault::size_limit},
        Case{"linked_colour_file_killed_by_size_limit", Target::linked_colour_file,
             Fault::size_limit_signal},
        Case{"linked_colour_file_read_only_folder", Target::linked_colour_file,
             Fault::read_only_folder},
        Case{"state_file_written", Target::state_file, Fault::none},
        Case{"state_file_size_limit", Target::state_file, Fault::size_limit},
        Case{"state_file_killed_by_size_limit", Target::state_file, Fault::size_limit_signal},
        Case{"state_file_read_only_folder", Target::state_file, Fault::read_only_folder}),
    [](const auto& test) { return std::string(test.param.name); });

// A save in place killed by a file-size limit leaves a damaged file and its backup. Once the
// backup fails its own check, the next start trusts it with nothing: the file stays as the kill
// left it, a bank of defaults is not saved over it, and an edit goes beside it.
TEST(InPlaceSaveFault, ABackupThatFailsItsCheckKeepsEveryWriteOffTheFile) {
    test_support::ScratchDir folder("faults");
    const fs::path file = folder.root() / "colours.kcf";
    std::ofstream(file, std::ios::binary) << old_linked;
    fs::create_hard_link(file, folder.root() / "twin.kcf");
    const faults::ChildResult killed = faults::run_in_child([&] {
        const rlimit limit{400, 400};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return faults::cannot_set_up;
        return save(Case{"killed", Target::linked_colour_file, Fault::size_limit_signal}, file);
    });
    ASSERT_EQ(killed.signal, SIGXFSZ) << killed.err;
    const std::vector<std::string> backups = machine::stale_files(folder.root(), ".kolva-keep.");
    ASSERT_EQ(backups.size(), 1u);
    std::string backup = read_all(backups[0]);
    backup.back() ^= 1;
    std::ofstream(backups[0], std::ios::binary) << backup;
    const std::string damaged = read_all(file);
    ASSERT_NE(damaged, old_linked);

    machine::Machine machine;
    kolva::App app(machine);
    ::testing::internal::CaptureStderr();
    kolva::clear_interrupted_saves(app.palette_io(), file.c_str());
    kolva::load_all_sets(app.palette_io(), file.c_str());
    EXPECT_EQ(kolva::save_all_sets(app.palette_io(), file.c_str()), kolva::SaveResult::saved);
    app.palette.write_cell(2, 3, machine::PaletteEntry{3, 4, 5});
    EXPECT_EQ(kolva::save_all_sets(app.palette_io(), file.c_str()),
              kolva::SaveResult::not_overwritten);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("may be damaged by a save that stopped; its backup ``" + backups[0] +
                       "'' fails its own check and is left as it is"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("kolva's colours are saved in ``" + folder.path("colours.kolva.kcf")),
              std::string::npos)
        << err;
    EXPECT_EQ(read_all(file), damaged);
    EXPECT_EQ(read_all(folder.root() / "twin.kcf"), damaged);
    EXPECT_EQ(read_all(backups[0]), backup);
    EXPECT_TRUE(fs::exists(folder.root() / "colours.kolva.kcf"));
}

}  // namespace
