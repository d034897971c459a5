// The bank on the 256-colour screen: a palette file's place in the hardware palette, the live
// preview of the current row or of a wide file's every row, the end that gives the driver back
// what the user left alone, and the history across the palettes a wide file shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kolva/bank/history.h"
#include "kolva/bank/palette_store.h"
#include "machine/chips/ports.h"
#include "machine/host/hue98_driver.h"
#include "machine/host/palette_ports.h"
#include "machine/host/state.h"

namespace kolva {
namespace {

using machine::PaletteEntry;
using machine::PaletteEntry256;

TEST(HardwarePlace, EachCellHasTheEntryOfItsColour) {
    struct Case {
        const char* name;
        HardwarePlace place;
        int16_t row, column;
        int16_t entry;
    };
    const HardwarePlace first_file{0, 16, 0, false}, later_file{16, 15, 1, false},
        wide_file{0, 256, 0, true}, off_screen{0, 0, 0, false};
    const Case cases[] = {
        {"file 0, colour 5", first_file, 3, 5, 5},
        {"later file, colour 0 is never drawn", later_file, 3, 0, -1},
        {"later file, colour 1", later_file, 3, 1, 16},
        {"later file, colour 15", later_file, 9, 15, 30},
        {"wide, row 0", wide_file, 0, 3, 3},
        {"wide, row 1", wide_file, 1, 3, 3},
        {"wide, row 13", wide_file, 13, 8, 200},
        {"wide, row 16", wide_file, 16, 15, 255},
        {"not on the screen", off_screen, 1, 1, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.place.entry(c.row, c.column), c.entry) << c.name;
}

TEST(HardwarePlace, APickedEntryGivesTheCellOfItsColour) {
    struct Case {
        const char* name;
        HardwarePlace place;
        int hardware;
        bool found;
        int16_t row, column;
    };
    const HardwarePlace first_file{0, 16, 0, false}, later_file{16, 15, 1, false},
        wide_file{0, 256, 0, true};
    const Case cases[] = {
        {"file 0, entry 7", first_file, 7, true, 4, 7},
        {"file 0, another file's entry", first_file, 16, false, 0, 0},
        {"later file, its first entry", later_file, 16, true, 4, 1},
        {"later file, its last entry", later_file, 30, true, 4, 15},
        {"later file, file 0's entry", later_file, 3, false, 0, 0},
        {"later file, past it", later_file, 31, false, 0, 0},
        {"wide, entry 200", wide_file, 200, true, 13, 8},
        {"wide, entry 0", wide_file, 0, true, 1, 0},
    };
    for (const Case& c : cases) {
        int16_t row = 0, column = 0;
        EXPECT_EQ(c.place.cell_of(c.hardware, 4, row, column), c.found) << c.name;
        if (!c.found) continue;
        EXPECT_EQ(row, c.row) << c.name;
        EXPECT_EQ(column, c.column) << c.name;
    }
}

// A machine on the 256-colour screen with the driver of the 256-entry form: entry i is
// (i, 255 - i, 100) in green, red, blue.
class Screen256Bank : public ::testing::Test {
  protected:
    Screen256Bank() {
        machine::Hue98 driver;
        driver.palette256.emplace();
        for (int i = 0; i < 256; ++i)
            (*driver.palette256)[std::size_t(i)] = {uint8_t(i), uint8_t(255 - i), 100};
        std::string error;
        store.resident = machine::install_hue98(machine, driver, error);
        machine.outp(machine::port_mode_flip_flop_2, 0x07);
        machine.outp(machine::port_mode_flip_flop_2, 0x21);
        for (int i = 0; i < 256; ++i)
            machine::out_palette_entry256(machine, uint8_t(i),
                                          (*driver.palette256)[std::size_t(i)]);
        store.screen = machine::ScreenMode::colours256;
    }
    PaletteEntry256 shown(int entry) {
        return std::as_const(machine).state().palette.entries256[std::size_t(entry)];
    }
    PaletteEntry256 driver(int entry) {
        return (*machine::read_hue98(machine, store.resident).palette256)[std::size_t(entry)];
    }
    machine::Machine machine;
    PaletteStore store{machine};
};

// A later 16-colour file at entries 40..54: row 0 is its place, colour 0 none of it; the
// current row goes there and nowhere else, and the end gives the driver back its own bytes
// where the user changed nothing, also those that 4 bits a level do not hold.
TEST_F(Screen256Bank, ALaterFilesPlaceIsRowZeroAndItsLivePreview) {
    store.place = {40, 15, 1, false};
    store.init_bank();
    EXPECT_FALSE(store.bank[0][0]) << "colour 0 has no entry";
    EXPECT_EQ(store.bank[0][1], BankCell(PaletteEntry{2, 13, 6})) << "entry 40 at 4 bits";
    EXPECT_EQ(store.bank[0][15], BankCell(PaletteEntry{3, 12, 6})) << "entry 54 at 4 bits";

    for (int16_t k = 0; k < 16; ++k) store.bank[5][std::size_t(k)] = PaletteEntry{1, 2, uint8_t(k)};
    machine.set_port_log(true);
    store.show_live256(5);
    EXPECT_EQ(shown(40), (PaletteEntry256{17, 34, 17}));
    EXPECT_EQ(shown(54), (PaletteEntry256{17, 34, 255}));
    EXPECT_EQ(shown(39), (PaletteEntry256{39, 216, 100})) << "file 0's entries stay";
    EXPECT_EQ(shown(55), (PaletteEntry256{55, 200, 100})) << "the next file's entries stay";
    EXPECT_EQ(driver(40), (PaletteEntry256{17, 34, 17})) << "the driver follows";
    EXPECT_EQ(machine.port_log().size(), 15u * 4) << "15 entries, four ports each";
    store.show_live256(5);
    EXPECT_EQ(machine.port_log().size(), 15u * 4) << "nothing new to write";

    store.write_cell(0, 2, PaletteEntry{9, 9, 9});
    store.write_back_live();
    EXPECT_EQ(shown(40), (PaletteEntry256{40, 215, 100})) << "left alone: the driver's bytes";
    EXPECT_EQ(driver(41), (PaletteEntry256{153, 153, 153})) << "changed: at its 4 bits";
    EXPECT_EQ(shown(41), (PaletteEntry256{153, 153, 153}));
}

// A wide file: rows 1..16 live in their entries, row 0 in entries 0..15 while it is current;
// the end leaves the rows in the driver, with row 0 where the user changed it.
TEST_F(Screen256Bank, AWideFilesRowsAreAllLive) {
    store.bits = 8;
    store.place = {0, 256, 0, true};
    store.wide_colours = 256;
    store.init_bank();
    EXPECT_EQ(store.bank[0][3], BankCell(PaletteEntry256{3, 252, 100}));
    for (int16_t row = 1; row <= 16; ++row)
        for (int16_t k = 0; k < 16; ++k)
            store.bank[std::size_t(row)][std::size_t(k)] =
                PaletteEntry256{uint8_t(row), uint8_t(k), 7};
    store.show_live256(4);
    EXPECT_EQ(shown(0), (PaletteEntry256{1, 0, 7}));
    EXPECT_EQ(shown(200), (PaletteEntry256{13, 8, 7}));
    store.show_live256(0);
    EXPECT_EQ(shown(3), (PaletteEntry256{3, 252, 100})) << "row 0 while it is current";
    EXPECT_EQ(shown(16), (PaletteEntry256{2, 0, 7}));

    store.write_cell(0, 1, PaletteEntry256{50, 60, 70});
    store.write_back_live();
    EXPECT_EQ(driver(0), (PaletteEntry256{1, 0, 7})) << "row 1, row 0 left alone there";
    EXPECT_EQ(driver(1), (PaletteEntry256{50, 60, 70})) << "row 0 where the user changed it";
    EXPECT_EQ(driver(255), (PaletteEntry256{16, 15, 7}));
    EXPECT_EQ(shown(255), (PaletteEntry256{16, 15, 7}));
}

// The history reaches across the palettes a wide file shows: undo takes an edit and then the
// switch back, redo makes them again, and each palette keeps its own edits.
TEST(WideHistory, UndoAndRedoReachAcrossTheShownPalette) {
    machine::Machine machine;
    PaletteStore store{machine};
    store.place = {0, 256, 0, true};
    store.wide_colours = 256;
    store.bits = 8;
    store.wide.assign(32, PaletteSet{});
    for (std::size_t p = 0; p < 2; ++p)
        for (std::size_t r = 0; r < 16; ++r)
            store.wide[p * 16 + r].fill(PaletteEntry256{uint8_t(p), uint8_t(r), 0});
    std::copy_n(store.wide.begin(), 16, store.bank.begin() + 1);
    History history;
    ASSERT_EQ(history_start(history, machine, store.bank, store.palette_shown), 0);

    store.write_cell(3, 3, PaletteEntry256{9, 9, 9});  // palette 0
    history_record(history, store.bank, store.palette_shown);
    store.show_palette(1);
    store.write_cell(0, 0, PaletteEntry256{1, 1, 1});  // row 0 takes the new set's palette
    history_record(history, store.bank, store.palette_shown);
    store.write_cell(5, 2, PaletteEntry256{8, 8, 8});  // palette 1
    history_record(history, store.bank, store.palette_shown);
    EXPECT_EQ(store.bank[5][2], BankCell(PaletteEntry256{8, 8, 8}));

    history_undo(history, store);
    EXPECT_EQ(store.bank[5][2], BankCell(PaletteEntry256{1, 4, 0}));
    history_undo(history, store);
    EXPECT_EQ(store.palette_shown, 0);
    EXPECT_EQ(store.bank[3][3], BankCell(PaletteEntry256{9, 9, 9})) << "palette 0's edit shown";
    EXPECT_EQ(store.bank[5][2], BankCell(PaletteEntry256{0, 4, 0}));
    EXPECT_NE(store.bank[0][0], BankCell(PaletteEntry256{1, 1, 1})) << "row 0 as before";
    history_undo(history, store);
    EXPECT_EQ(store.bank[3][3], BankCell(PaletteEntry256{0, 2, 0}));

    history_redo(history, store);
    history_redo(history, store);
    EXPECT_EQ(store.palette_shown, 1);
    EXPECT_EQ(store.bank[5][2], BankCell(PaletteEntry256{1, 4, 0}));
    history_redo(history, store);
    EXPECT_EQ(store.bank[5][2], BankCell(PaletteEntry256{8, 8, 8}));
    const std::vector<PaletteSet> rows = store.file_rows();
    EXPECT_EQ(rows[2][3], BankCell(PaletteEntry256{9, 9, 9})) << "palette 0 keeps its edit";
    EXPECT_EQ(rows[16 + 4][2], BankCell(PaletteEntry256{8, 8, 8}));
}

}  // namespace
}  // namespace kolva
