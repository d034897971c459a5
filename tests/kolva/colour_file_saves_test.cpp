// The colour file against what lies on the disk: a save that writes nothing without a change of
// the user's, another program's change kept (kolva's colours saved beside it) or taken into the
// bank, and a backup of a stopped save that keeps the file from being written.
#include "kolva/bank/colour_file_saves.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "machine/host/in_place_backup.h"
#include "scratch_dir.h"

namespace kolva {
namespace {

namespace fs = std::filesystem;

// 16 old-format palettes, every entry (level, level, level).
std::string palettes(int level) {
    return std::string(512, char(level * 0x11));
}

class ColourFileSaves : public ::testing::Test {
  protected:
    ColourFileSaves() {
        dir.enter();
        dir.write(name, palettes(1));
    }
    void edit() { store.bank[3][4] = machine::PaletteEntry{9, 9, 9}; }
    // Another program writes the colour file anew, as `mv new c.kcf` does.
    void replaced_by_another(const std::string& bytes) {
        dir.write("other.tmp", bytes);
        fs::rename(dir.path("other.tmp"), dir.path(name));
    }
    ino_t inode(const std::string& file) {
        struct stat status {};
        return ::stat(dir.path(file).c_str(), &status) == 0 ? status.st_ino : 0;
    }
    test_support::ScratchDir dir{"saves"};
    machine::Machine machine;
    PaletteStore store{machine};
    PaletteFiles files;
    std::string messages, alerts;
    PaletteIo io{machine, store, files, [this](const std::string& m) { messages += m + "|"; },
                 [this](const std::string& m) { alerts += m + "|"; }};
    const char* name = "c.kcf";
};

TEST_F(ColourFileSaves, ABankWithoutChangesWritesNothing) {
    ASSERT_TRUE(load_all_sets(io, name).loaded());
    const ino_t loaded = inode(name);
    EXPECT_EQ(save_all_sets(io, name), SaveResult::saved);
    EXPECT_EQ(inode(name), loaded) << "the file was written";
    // A change undone is no change; a change of the layout is one.
    edit();
    store.bank[3][4] = files.file_rows[2][4];
    EXPECT_EQ(save_all_sets(io, name), SaveResult::saved);
    EXPECT_EQ(inode(name), loaded);
    files.kissgs_mode = true;
    EXPECT_EQ(save_all_sets(io, name), SaveResult::saved);
    EXPECT_EQ(dir.read(name).size(), 800u);
    EXPECT_EQ(messages + alerts, "");
}

TEST_F(ColourFileSaves, AnotherProgramsFileIsKeptWhenTheUserChangedNothing) {
    ASSERT_TRUE(load_all_sets(io, name).loaded());
    replaced_by_another(palettes(2));
    EXPECT_EQ(save_all_sets(io, name), SaveResult::saved);
    EXPECT_EQ(dir.read(name), palettes(2));
    EXPECT_FALSE(fs::exists(dir.path(beside_name(name, 1))));
    EXPECT_EQ(messages + alerts, "");
}

// The other program's bytes stay; kolva's go beside them, and the alert names both files. A
// later save writes kolva's own copy again; a copy another program took is kept too.
TEST_F(ColourFileSaves, WhenBothChangedKolvasColoursGoBesideTheFile) {
    ASSERT_TRUE(load_all_sets(io, name).loaded());
    edit();
    for (const std::string& other : {palettes(2), palettes(2).substr(0, 32)}) {
        SCOPED_TRACE(other.size());
        replaced_by_another(other);
        alerts.clear();
        EXPECT_EQ(save_all_sets(io, name), SaveResult::not_overwritten);
        EXPECT_EQ(dir.read(name), other);
        EXPECT_EQ(alerts,
                  "``c.kcf'' write error!\nanother program changed it; kolva's colours are saved "
                  "in ``c.kolva.kcf''|");
        const std::string ours = dir.read("c.kolva.kcf");
        ASSERT_EQ(ours.size(), 512u);
        EXPECT_EQ(ours[2 * 32 + 4 * 2], char(0x99)) << "set 2, entry 4 as edited";
    }
    dir.write("c.kolva.kcf", "another's");
    EXPECT_EQ(save_all_sets(io, name), SaveResult::not_overwritten);
    EXPECT_EQ(dir.read("c.kolva.kcf"), "another's");
    EXPECT_EQ(dir.read("c.kolva-2.kcf").size(), 512u);
    EXPECT_NE(alerts.find("``c.kolva-2.kcf''"), std::string::npos) << alerts;
    EXPECT_EQ(messages, "");
}

// A file that appears where none was loaded is another program's as well: defaults the user did
// not touch are not saved at all, an edit goes beside it.
TEST_F(ColourFileSaves, AFileMadeWhereNoneWasIsNotWrittenOver) {
    fs::remove(dir.path(name));
    ASSERT_FALSE(load_all_sets(io, name).loaded());
    dir.write(name, palettes(3));
    EXPECT_EQ(save_all_sets(io, name), SaveResult::saved);
    EXPECT_EQ(dir.read(name), palettes(3));
    edit();
    EXPECT_EQ(save_all_sets(io, name), SaveResult::not_overwritten);
    EXPECT_EQ(dir.read(name), palettes(3));
    EXPECT_TRUE(fs::exists(dir.path("c.kolva.kcf")));
    // Gone again: nothing to lose, and the save makes the file.
    fs::remove(dir.path(name));
    EXPECT_EQ(save_all_sets(io, name), SaveResult::saved);
    EXPECT_EQ(dir.read(name).size(), 512u);
}

TEST_F(ColourFileSaves, ABackupOfAStoppedSaveKeepsTheFileFromBeingWritten) {
    ASSERT_TRUE(load_all_sets(io, name).loaded());
    struct stat status {};
    ASSERT_EQ(::stat(name, &status), 0);
    const std::vector<uint8_t> backup = machine::backup_bytes(
        {name, uint64_t(status.st_dev), uint64_t(status.st_ino), {1, 2}, 512, 0});
    dir.write(".kolva-keep.Ab12Cd", std::string(backup.begin(), backup.end()));
    edit();
    EXPECT_EQ(save_all_sets(io, name), SaveResult::not_overwritten);
    EXPECT_EQ(dir.read(name), palettes(1));
    EXPECT_EQ(alerts,
              "``c.kcf'' write error!\na save of it stopped on the way; its previous bytes are in "
              "./.kolva-keep.Ab12Cd; kolva's colours are saved in ``c.kolva.kcf''|");
}

TEST_F(ColourFileSaves, AnotherProgramsChangeIsTakenOnlyIntoABankWithoutChanges) {
    ASSERT_TRUE(load_all_sets(io, name).loaded());
    EXPECT_EQ(take_outside_change(io, name), OutsideChange::none);
    replaced_by_another(palettes(2));
    EXPECT_EQ(take_outside_change(io, name), OutsideChange::taken);
    EXPECT_EQ(store.bank[5][7], (machine::PaletteEntry{2, 2, 2}));
    EXPECT_FALSE(bank_holds_changes(files, store.bank));
    EXPECT_EQ(take_outside_change(io, name), OutsideChange::none) << "taken once";

    edit();
    replaced_by_another(palettes(4));
    EXPECT_EQ(take_outside_change(io, name), OutsideChange::kept_apart);
    EXPECT_EQ(store.bank[3][4], (machine::PaletteEntry{9, 9, 9}));
    EXPECT_EQ(store.bank[5][7], (machine::PaletteEntry{2, 2, 2}));

    // A file that no longer loads leaves the bank, and what kolva knows of the file, as they were.
    store.bank[3][4] = files.file_rows[2][4];
    replaced_by_another("no palettes");
    EXPECT_EQ(take_outside_change(io, name), OutsideChange::unreadable);
    EXPECT_EQ(messages,
              "``c.kcf'' read error!\nanother program changed it into a file that holds no "
              "palettes|");
    EXPECT_EQ(store.bank[5][7], (machine::PaletteEntry{2, 2, 2}));
    EXPECT_EQ(save_all_sets(io, name), SaveResult::saved);
    EXPECT_EQ(dir.read(name), "no palettes");
}

TEST(BesideName, MarksTheNameBeforeItsExtension) {
    struct Case {
        const char* name;
        int n;
        const char* beside;
    };
    const Case cases[] = {{"c.kcf", 1, "c.kolva.kcf"},
                          {"c.kcf", 2, "c.kolva-2.kcf"},
                          {"dir.x/colours", 1, "dir.x/colours.kolva"},
                          {"A:\\DOLL\\SET.KCF", 3, "A:\\DOLL\\SET.kolva-3.KCF"},
                          {".hidden", 1, ".hidden.kolva"},
                          {"sub/.hidden.kcf", 1, "sub/.hidden.kolva.kcf"}};
    for (const Case& c : cases) EXPECT_EQ(beside_name(c.name, c.n), c.beside) << c.name;
}

}  // namespace
}  // namespace kolva
