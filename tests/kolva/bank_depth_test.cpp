// The bank's colours at the depth of their palette file: 4-bit levels as the 16-colour screen
// shows them, 8-bit ones for a 24-bit file on the 256-colour screen. Steps, gradations, and the
// saves that keep every entry the user left alone.
#include <gtest/gtest.h>

#include <string>

#include "kolva/bank/colour_file_saves.h"
#include "kolva/bank/kcf_palettes.h"
#include "kolva/bank/palette_edits.h"
#include "kolva/bank/palette_files.h"
#include "scratch_dir.h"

namespace kolva {
namespace {

using machine::PaletteEntry;
using machine::PaletteEntry256;

TEST(BankCell, HoldsItsColourAtItsDepth) {
    const BankCell four = PaletteEntry{1, 2, 15};
    const BankCell eight = PaletteEntry256{0x11, 0x64, 0xff};
    EXPECT_EQ(four.bits(), 4);
    EXPECT_EQ(eight.bits(), 8);
    EXPECT_EQ(four.top(), 15);
    EXPECT_EQ(eight.top(), 255);
    EXPECT_EQ(four.entry256(), (PaletteEntry256{17, 34, 255}));
    EXPECT_EQ(eight.entry(), (PaletteEntry{1, 6, 15})) << "the high bits of each level";
    EXPECT_EQ(eight.level(0), 0x64) << "red";
    EXPECT_EQ(eight.level(1), 0x11) << "green";
    EXPECT_EQ(eight.level(2), 0xff) << "blue";
    EXPECT_EQ(four.at_bits(8), BankCell(PaletteEntry256{17, 34, 255}));
    EXPECT_EQ(four.at_bits(8).at_bits(4), four) << "4-bit levels go to 8 bits and back whole";
    EXPECT_NE(four.at_bits(8), four) << "a cell's depth is part of it";
    EXPECT_EQ(empty_cell.at_bits(8), empty_cell);
    EXPECT_FALSE(empty_cell);
}

struct StepCase {
    const char* name;
    BankCell before;
    int16_t red, green, blue;
    StepSize size;
    BankCell after;
};

class StepAtDepth : public ::testing::TestWithParam<StepCase> {
  protected:
    machine::Machine machine;
    PaletteStore store{machine};
};

TEST_P(StepAtDepth, StepsOneOfSixteenOrTheFinestAndStaysInRange) {
    const StepCase& c = GetParam();
    store.bits = uint8_t(c.before.bits());
    store.bank[2][5] = c.before;
    adjust_cell(store, 2, 5, c.red, c.green, c.blue, c.size);
    EXPECT_EQ(store.bank[2][5], c.after);
}

// PaletteEntry256 is green, red, blue.
INSTANTIATE_TEST_SUITE_P(
    Cases, StepAtDepth,
    ::testing::Values(StepCase{"eight_bits_one_of_sixteen", PaletteEntry256{10, 100, 250}, 1, -1, 1,
                               StepSize::sixteenth, PaletteEntry256{0, 117, 255}},
                      StepCase{"eight_bits_finest", PaletteEntry256{10, 100, 255}, 1, -1, 1,
                               StepSize::finest, PaletteEntry256{9, 101, 255}},
                      StepCase{"eight_bits_finest_at_zero", PaletteEntry256{0, 0, 0}, -1, -1, -1,
                               StepSize::finest, PaletteEntry256{0, 0, 0}},
                      StepCase{"four_bits_finest_is_one_level", PaletteEntry{3, 14, 0}, 1, 1, -1,
                               StepSize::finest, PaletteEntry{4, 15, 0}},
                      StepCase{"four_bits_one_of_sixteen", PaletteEntry{3, 15, 0}, 1, 1, 1,
                               StepSize::sixteenth, PaletteEntry{4, 15, 1}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(GradationAtDepth, GradesAtEightBits) {
    machine::Machine machine;
    PaletteStore store{machine};
    store.bits = 8;
    store.bank[4][0] = PaletteEntry256{0, 0, 255};
    store.bank[4][15] = PaletteEntry256{255, 15, 0};
    for (int i = 1; i < 15; ++i) store.bank[4][std::size_t(i)] = PaletteEntry256{1, 1, 1};
    gradation(store, 4, 0, 1, 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(store.bank[4][std::size_t(i)],
                  BankCell(PaletteEntry256{uint8_t(17 * i), uint8_t(i), uint8_t(255 - 17 * i)}))
            << "entry " << i;
}

TEST(WriteCellAtDepth, TakesTheBanksDepth) {
    machine::Machine machine;
    PaletteStore store{machine};
    store.bits = 8;
    store.write_cell(3, 2, PaletteEntry{1, 2, 3});
    EXPECT_EQ(store.bank[3][2], BankCell(PaletteEntry256{17, 34, 51}));
    store.bits = 4;
    store.write_cell(3, 2, PaletteEntry256{0x1f, 0x20, 0xff});
    EXPECT_EQ(store.bank[3][2], BankCell(PaletteEntry{1, 2, 15}));
}

// A 24-bit file on the 256-colour screen: its entries load at their 8 bits, an edit of one level
// by the finest step is saved at 8 bits, and every other byte stays, also those no 4-bit level
// gives.
TEST(SaveAtDepth, AnEditedEntryIsSavedAtItsEightBitsAndTheRestKeepTheirBytes) {
    test_support::ScratchDir dir{"bank_depth"};
    dir.enter();
    std::string file(32, '\0');
    file.replace(0, 4, "KiSS");
    file[4] = 0x10, file[5] = 24, file[8] = 16, file[10] = 2;
    for (int i = 0; i < 2 * 16 * 3; ++i) file += char(i * 7 + 3);
    dir.write("colours.kcf", file);
    machine::Machine machine;
    PaletteStore store{machine};
    store.bits = 8;
    PaletteFiles files;
    const PaletteIo io{machine, store, files, {}};
    ASSERT_TRUE(load_all_sets(io, "colours.kcf").loaded());
    // Palette 1, entry 4: red, green and blue at bytes 92 to 94.
    auto byte = [&](std::size_t at) { return uint8_t(file[at]); };
    ASSERT_EQ(store.bank[2][4], BankCell(PaletteEntry256{byte(93), byte(92), byte(94)}));
    adjust_cell(store, 2, 4, 1, 0, -1, StepSize::finest);
    ASSERT_EQ(save_all_sets(io, "colours.kcf"), SaveResult::saved);
    std::string want = file;
    want[92] = char(byte(92) + 1);
    want[94] = char(byte(94) - 1);
    EXPECT_EQ(dir.read("colours.kcf"), want);
}

// At 4 bits, as on the 16-colour screen, the same file loads each level's high bits, and a save
// with no change writes nothing.
TEST(SaveAtDepth, FourBitsKeepTheBytesOfEveryEntryLeftAlone) {
    test_support::ScratchDir dir{"bank_depth4"};
    dir.enter();
    std::string file(32, '\0');
    file.replace(0, 4, "KiSS");
    file[4] = 0x10, file[5] = 24, file[8] = 16, file[10] = 1;
    for (int i = 0; i < 16 * 3; ++i) file += char(i * 7 + 3);
    dir.write("colours.kcf", file);
    machine::Machine machine;
    PaletteStore store{machine};
    PaletteFiles files;
    const PaletteIo io{machine, store, files, {}};
    ASSERT_TRUE(load_all_sets(io, "colours.kcf").loaded());
    EXPECT_EQ(store.bank[1][1], BankCell(PaletteEntry{1, 1, 2}));  // bytes 24, 31, 38
    EXPECT_FALSE(bank_holds_changes(files, store.bank));
    store.write_cell(1, 1, PaletteEntry{1, 1, 3});
    ASSERT_EQ(save_all_sets(io, "colours.kcf"), SaveResult::saved);
    std::string want = file;
    want.replace(35, 3, std::string("\x11\x11\x33", 3));
    EXPECT_EQ(dir.read("colours.kcf"), want);
}

}  // namespace
}  // namespace kolva
