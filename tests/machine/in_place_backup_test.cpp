// The backup of a file written in place: its bytes, the checks that tell a sound backup from a
// damaged one or one of another file, and the repair a start makes by it.
#include "machine/host/in_place_backup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "machine/host/crc32.h"
#include "machine/host/held_files.h"
#include "scratch_dir.h"

namespace machine {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> bytes_of(const std::string& text) {
    return {text.begin(), text.end()};
}

const std::string old_text(64, '\x11');
const std::string new_text(512, '\x22');

InPlaceBackup backup_for(const std::string& path, const std::string& name) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0);
    return {name,
            uint64_t(status.st_dev),
            uint64_t(status.st_ino),
            bytes_of(old_text),
            new_text.size(),
            crc32_of(bytes_of(new_text))};
}

TEST(InPlaceBackup, ReadsBackWhatItWrote) {
    // Any bytes in a name: its length is written before it.
    const InPlaceBackup written{
        "odd name\nwith a line.kcf", 2049, 131077, bytes_of(old_text), new_text.size(),
        crc32_of(bytes_of(new_text))};
    const std::vector<uint8_t> bytes = backup_bytes(written);
    const std::optional<ReadBackup> read = read_backup(bytes);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->sound);
    EXPECT_EQ(read->backup.file_name, written.file_name);
    EXPECT_EQ(read->backup.device, written.device);
    EXPECT_EQ(read->backup.inode, written.inode);
    EXPECT_EQ(read->backup.old_bytes, written.old_bytes);
    EXPECT_EQ(read->backup.new_size, written.new_size);
    EXPECT_EQ(read->backup.new_crc, written.new_crc);
}

// Every byte of the head is checked, and every byte of the previous bytes: a backup cut short,
// grown or changed anywhere is never trusted; one whose head fails names no file at all.
TEST(InPlaceBackup, ABackupDamagedAnywhereFailsItsCheck) {
    const std::vector<uint8_t> whole =
        backup_bytes({"a.kcf", 1, 2, bytes_of(old_text), new_text.size(), 7});
    const std::size_t head = whole.size() - old_text.size();
    for (std::size_t n = 0; n < whole.size(); ++n) {
        const std::optional<ReadBackup> cut = read_backup(std::span(whole).first(n));
        EXPECT_TRUE(!cut || !cut->sound) << "cut to " << n << " bytes";
        EXPECT_EQ(bool(cut), n >= head) << "cut to " << n << " bytes";
        std::vector<uint8_t> changed = whole;
        changed[n] ^= 0x04;
        const std::optional<ReadBackup> read = read_backup(changed);
        if (n < head)
            EXPECT_FALSE(read) << "byte " << n << " of the head";
        else
            EXPECT_TRUE(read && !read->sound) << "byte " << n << " of the previous bytes";
    }
    std::vector<uint8_t> longer = whole;
    longer.push_back(0x11);
    EXPECT_FALSE(read_backup(longer)->sound);
    EXPECT_FALSE(read_backup({}));
}

enum class FileNow { new_bytes, old_bytes, empty, half_new, other_bytes };

struct RepairCase {
    const char* name;
    FileNow file;
    Repair repair;
    const std::string& after;
};
void PrintTo(const RepairCase& c, std::ostream* out) {
    *out << c.name;
}

class RepairAtStart : public ::testing::TestWithParam<RepairCase> {};

// A file of two links whose writer stopped with its backup beside it: a whole file is kept, a
// damaged one gets its previous bytes back, in both links; the backup goes either way.
TEST_P(RepairAtStart, KeepsAWholeFileAndMendsADamagedOne) {
    const RepairCase& c = GetParam();
    test_support::ScratchDir dir("repair");
    const std::string path = dir.write("a.kcf", old_text);
    fs::create_hard_link(path, dir.path("twin.kcf"));
    const std::vector<uint8_t> backup = backup_bytes(backup_for(path, "a.kcf"));
    dir.write(".k.Ab12Cd", std::string(backup.begin(), backup.end()));
    const std::string now[] = {new_text, old_text, "", new_text.substr(0, 100), "\x33\x33"};
    {
        std::FILE* file = std::fopen(path.c_str(), "r+b");
        ASSERT_TRUE(file);
        ASSERT_EQ(::ftruncate(fileno(file), 0), 0);
        const std::string& bytes = now[int(c.file)];
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    const std::vector<Repaired> repairs = repair_in_place_writes(dir.path("twin.kcf"), ".k.");
    ASSERT_EQ(repairs.size(), 1u);
    EXPECT_EQ(repairs[0].repair, c.repair) << repairs[0].error;
    EXPECT_EQ(repairs[0].backup, dir.path(".k.Ab12Cd"));
    EXPECT_EQ(dir.read("a.kcf"), c.after);
    EXPECT_EQ(dir.read("twin.kcf"), c.after);
    EXPECT_FALSE(fs::exists(dir.path(".k.Ab12Cd")));
    EXPECT_EQ(fs::hard_link_count(path), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RepairAtStart,
    ::testing::Values(RepairCase{"new_bytes_whole", FileNow::new_bytes, Repair::kept_new, new_text},
                      RepairCase{"old_bytes_whole", FileNow::old_bytes, Repair::kept_old, old_text},
                      RepairCase{"cut_to_nothing", FileNow::empty, Repair::restored, old_text},
                      RepairCase{"new_bytes_half", FileNow::half_new, Repair::restored, old_text},
                      RepairCase{"other_bytes", FileNow::other_bytes, Repair::restored, old_text}),
    [](const auto& test) { return std::string(test.param.name); });

// What no repair touches: a backup that fails its check, one of another file (an empty one, one
// whose head names another inode), and one whose writer still holds it.
TEST(RepairAtStart, LeavesWhatItCannotTrustAndWhatIsNotItsOwn) {
    test_support::ScratchDir dir("repair");
    const std::string path = dir.write("a.kcf", "");
    dir.write("b.kcf", old_text);
    std::vector<uint8_t> damaged = backup_bytes(backup_for(path, "a.kcf"));
    damaged.back() ^= 1;
    dir.write(".k.Damage", std::string(damaged.begin(), damaged.end()));
    dir.write(".k.Zz9Yy8", "");
    const std::vector<uint8_t> other = backup_bytes(backup_for(dir.path("b.kcf"), "a.kcf"));
    dir.write(".k.Other1", std::string(other.begin(), other.end()));

    const std::vector<Repaired> repairs = repair_in_place_writes(path, ".k.");
    ASSERT_EQ(repairs.size(), 1u);
    EXPECT_EQ(repairs[0].repair, Repair::distrusted);
    EXPECT_EQ(repairs[0].backup, dir.path(".k.Damage"));
    EXPECT_EQ(dir.read("a.kcf"), "");
    for (const char* kept : {".k.Damage", ".k.Zz9Yy8", ".k.Other1"})
        EXPECT_TRUE(fs::exists(dir.path(kept))) << kept;
    EXPECT_EQ(backups_of(path, ".k."), (std::vector<std::string>{dir.path(".k.Damage")}));

    // A writer holds its backup for as long as it writes in place.
    fs::remove(dir.path(".k.Damage"));
    std::string held = dir.path(".k.XXXXXX");
    const int fd = create_held_file(held);
    ASSERT_GE(fd, 0);
    const std::vector<uint8_t> sound = backup_bytes(backup_for(path, "a.kcf"));
    ASSERT_EQ(::write(fd, sound.data(), sound.size()), ssize_t(sound.size()));
    const std::vector<Repaired> busy = repair_in_place_writes(path, ".k.");
    ASSERT_EQ(busy.size(), 1u);
    EXPECT_EQ(busy[0].repair, Repair::in_use);
    EXPECT_EQ(dir.read("a.kcf"), "") << "a write still going on was undone";
    EXPECT_TRUE(fs::exists(held));
    ::close(fd);
}

}  // namespace
}  // namespace machine
