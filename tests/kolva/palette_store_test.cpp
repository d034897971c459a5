/*
 * Runs a palette store against a simulated machine and checks what it leaves in four places: the
 * log of port writes, the driver's block in the machine's memory, the store's own 17 by 16 bank of
 * colours and its redraw flags. The fixture gives each test a new machine and store and can plant
 * a driver block, whose address the store needs before it reads or changes the driver's palette.
 * Colour changes go to the ports and that block, while bank edits touch memory and flags and leave
 * the ports alone. The last tests cover the bank's starting contents, the empty mark, block copies
 * cut at the bank's edge and the arithmetic of a range clamp.
 */
#include "kolva/bank/palette_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "driver_block.h"
#include "kolva/bank/kcf_palettes.h"

namespace kolva {
namespace {

using kolva::testing::DriverBlock;
using kolva::testing::install_driver_block;
using PortWrites = std::vector<std::pair<uint16_t, uint8_t>>;

// Starting from one colour everywhere makes a single stray change show up when whole palettes are
// compared.
machine::Palette16 uniform(machine::PaletteEntry c) {
    machine::Palette16 p;
    p.fill(c);
    return p;
}

class PaletteStoreTest : public ::testing::Test {
  protected:
    // Installs a driver block and points the store at it.
    uint16_t install(const DriverBlock& d) {
        uint16_t segment = install_driver_block(machine, d);
        // Setting the far pointer directly keeps these tests independent of the driver search,
        // which has its own test.
        store.resident = {segment, 0};
        return segment;
    }
    // Reads the palette back from the machine's memory, where it starts 16 bytes into the block,
    // rather than asking the store, so a wrong write cannot be hidden by an equally wrong read.
    machine::Palette16 driver_palette() {
        machine::Palette16 p;
        std::memcpy(p.data(), machine.far_bytes(store.resident, machine::hue98_block_bytes) + 16,
                    sizeof p);
        return p;
    }
    // The four writes one colour change must make, in order: the entry number to 0xa8 first, then
    // green, red and blue. The log is compared as a sequence, so the same writes in another order
    // fail.
    static PortWrites color_writes(int16_t entry, machine::PaletteEntry c) {
        return {{0xa8, uint8_t(entry)}, {0xaa, c.green}, {0xac, c.red}, {0xae, c.blue}};
    }

    // The member has the same name as the namespace. Name lookup before :: ignores variables, so
    // machine::Palette16 still finds the type.
    machine::Machine machine;
    std::string told;  // the store's messages
    // Must stay declared after the machine and the string: members are built in order and
    // destroyed in reverse, and the store's callback appends to the string.
    PaletteStore store{machine, [this](std::string_view bytes) { told += bytes; }};
};

// --- Finding the driver ------------------------------------------------------------------

// The search itself is machine/dos's (its table is in the machine's tests); the store tells a
// damaged chain through its messages, and nothing else.
TEST(PaletteStoreMessages, ADamagedChainIsToldOnceAndAMissingDriverNotAtAll) {
    machine::Machine machine;
    std::string told;
    PaletteStore store{machine, [&](std::string_view bytes) { told += bytes; }};
    // An intact chain with no driver in it: the search returns null and says nothing.
    machine.dos_allocate(16);
    EXPECT_TRUE(store.find_resident_palette().is_null());
    EXPECT_EQ(told, "");

    // Allocated before the driver's block so that its control block comes earlier in the chain and
    // damage to it cuts the search off from the driver.
    const uint16_t before = machine.dos_allocate(16);
    install_driver_block(machine, {});
    // The first byte of a DOS memory control block must be 'M', or 'Z' for the last one. An 'X'
    // ends the walk with the message.
    kolva::testing::control_block(machine, before)[0] = 'X';
    EXPECT_TRUE(store.find_resident_palette().is_null());
    EXPECT_EQ(told, " MCB chain broken!\n");

    // With the mark restored the driver is found, and the unchanged text shows that a successful
    // search adds no message.
    kolva::testing::control_block(machine, before)[0] = 'M';
    EXPECT_FALSE(store.find_resident_palette().is_null());
    EXPECT_EQ(told, " MCB chain broken!\n");
}

// --- The hardware and the driver's palette -----------------------------------------------

TEST_F(PaletteStoreTest, HardwareColourGoesThroughThePortsInOrder) {
    // Turned on after any set-up, so the log holds only what the call under test sends.
    machine.set_port_log(true);
    store.hw_set_color(9, machine::PaletteEntry{1, 2, 3});
    EXPECT_EQ(machine.port_log(), color_writes(9, {1, 2, 3}));
}

TEST_F(PaletteStoreTest, SetPaletteEntryWritesHardwareThenDriver) {
    install({.palette = uniform({4, 4, 4})});
    machine.set_port_log(true);
    store.set_palette_entry(3, machine::PaletteEntry{7, 8, 9});
    EXPECT_EQ(machine.port_log(), color_writes(3, {7, 8, 9}));
    machine::Palette16 want = uniform({4, 4, 4});
    // Only entry 3 may differ; the comparison of all sixteen also catches a write to a neighbour.
    want[3] = {7, 8, 9};
    EXPECT_EQ(driver_palette(), want);
}

// One attempt to set an entry to grey in a palette whose entries 0 to 14 are grey, except possibly
// one.
struct Entry15Case {
    // Becomes the suffix of the test's name, so it must be unique among the cases and made of
    // letters and digits.
    const char* name;
    int16_t entry;
    int differing;  // index among 0..14 that differs from the colour, -1 none
    bool bell;
};

class Entry15Rule : public PaletteStoreTest, public ::testing::WithParamInterface<Entry15Case> {};

TEST_P(Entry15Rule, BlackAndWhiteOnlyWhenEveryOtherEntryEqualsEntry15) {
    const Entry15Case& c = GetParam();
    const machine::PaletteEntry grey{5, 5, 5};
    machine::Palette16 start = uniform(grey);
    // Entry 15 starts out different from the grey, so the rule has to compare the others with the
    // new colour, not with the old entry 15.
    start[15] = {1, 2, 3};
    // A difference of one step in one component is enough to switch the rule off.
    if (c.differing >= 0) start[c.differing] = {5, 5, 6};
    install({.palette = start});
    machine.set_port_log(true);
    store.set_palette_entry(c.entry, grey);
    const std::string err = told;

    machine::Palette16 want = start;
    PortWrites writes;
    // When entry 15 would match all the others, the grey is not stored there. The store sounds the
    // bell and sets entry 0 to black, then entry 15 to white, and entries 1 to 14 stay grey.
    if (c.bell) {
        EXPECT_EQ(err, "\a");
        want[0] = {0, 0, 0};
        want[15] = {15, 15, 15};
        writes = color_writes(0, {0, 0, 0});
        PortWrites white = color_writes(15, {15, 15, 15});
        writes.insert(writes.end(), white.begin(), white.end());
    } else {
        EXPECT_EQ(err, "");
        want[c.entry] = grey;
        writes = color_writes(c.entry, grey);
    }
    EXPECT_EQ(machine.port_log(), writes);
    EXPECT_EQ(driver_palette(), want);
}

// The differing entry is tried at both ends and in the middle of 0 to 14, which catches a
// comparison loop that starts late or stops early. The last case sets entry 14 to the grey it
// already has: no bell, and the write still goes out.
INSTANTIATE_TEST_SUITE_P(Cases, Entry15Rule,
                         ::testing::Values(Entry15Case{"AllFifteenEqual", 15, -1, true},
                                           Entry15Case{"FourteenEqual", 15, 7, false},
                                           Entry15Case{"EntryZeroDiffers", 15, 0, false},
                                           Entry15Case{"EntryFourteenDiffers", 15, 14, false},
                                           Entry15Case{"OtherEntriesHaveNoRule", 14, -1, false}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// 16 and -1 are the nearest values outside 0 to 15. Both must be dropped before the ports as well
// as before the block.
TEST_F(PaletteStoreTest, SetPaletteEntryOutsideTheEntriesWritesNothing) {
    install({.palette = uniform({4, 4, 4})});
    machine.set_port_log(true);
    store.set_palette_entry(16, machine::PaletteEntry{1, 1, 1});
    store.set_palette_entry(-1, machine::PaletteEntry{1, 1, 1});
    EXPECT_TRUE(machine.port_log().empty());
    EXPECT_EQ(driver_palette(), uniform({4, 4, 4}));
}

// Before the driver is found the store has no block: the bytes at 0000:0000 are not one.
TEST_F(PaletteStoreTest, WithoutADriverNothingIsWrittenAndTheDefaultsAreRead) {
    ASSERT_TRUE(store.resident.is_null());
    // Filled with a known byte so that using the null pointer as a block would show, either as
    // changed bytes or as 0x33 in the values read back.
    std::fill_n(machine.far_bytes({0, 0}, machine::hue98_block_bytes), machine::hue98_block_bytes,
                uint8_t(0x33));
    machine.set_port_log(true);
    store.set_palette_entry(3, machine::PaletteEntry{1, 1, 1});
    store.apply_brightness();
    EXPECT_TRUE(machine.port_log().empty());
    const uint8_t* low = machine.far_bytes({0, 0}, machine::hue98_block_bytes);
    EXPECT_TRUE(
        std::all_of(low, low + machine::hue98_block_bytes, [](uint8_t b) { return b == 0x33; }));
    // With no block the palette reads as all zeros and the brightness as 100, the percentage that
    // leaves colours unscaled.
    EXPECT_EQ(store.resident_palette(), machine::Palette16{});
    EXPECT_EQ(store.resident_brightness(), 100);
}

// The colour held in the driver's block and the one the ports must receive at the given
// percentage.
struct BrightnessCase {
    uint8_t percent;
    machine::PaletteEntry stored;
    machine::PaletteEntry shown;
};

class Brightness : public PaletteStoreTest, public ::testing::WithParamInterface<BrightnessCase> {};

TEST_P(Brightness, HardwareShowsTheDriverPaletteScaled) {
    const BrightnessCase& c = GetParam();
    machine::Palette16 palette = uniform({0, 0, 0});
    palette[6] = c.stored;
    install({.brightness = c.percent, .palette = palette});
    machine.set_port_log(true);
    store.apply_brightness();
    const PortWrites& log = machine.port_log();
    // Sixteen entries at four writes each. It is an ASSERT because the slices below would run past
    // the end of a shorter log.
    ASSERT_EQ(log.size(), 64u);
    for (int16_t i = 0; i < 16; ++i) {
        machine::PaletteEntry want = i == 6 ? c.shown : machine::PaletteEntry{};
        PortWrites entry(log.begin() + 4 * i, log.begin() + 4 * i + 4);
        EXPECT_EQ(entry, color_writes(i, want)) << "entry " << i;
    }
    EXPECT_EQ(driver_palette(), palette);  // the block is left alone
}

// Each component is multiplied by the percentage and divided by 100, dropping the fraction: at 50,
// 15 gives 7, 9 gives 4 and 1 gives 0. Results are not limited to 15, so 200 turns 15 into 30.
// They keep only their low byte: 128 * 255 / 100 is 326, and 326 - 256 is 70.
INSTANTIATE_TEST_SUITE_P(Cases, Brightness,
                         ::testing::Values(BrightnessCase{50, {15, 9, 1}, {7, 4, 0}},
                                           BrightnessCase{100, {15, 9, 1}, {15, 9, 1}},
                                           BrightnessCase{0, {15, 9, 1}, {0, 0, 0}},
                                           BrightnessCase{200, {15, 9, 1}, {30, 18, 2}},
                                           BrightnessCase{255, {128, 128, 128}, {70, 70, 70}}));

// --- The bank ----------------------------------------------------------------------------

TEST(InitialBank, HoldsTheGreyRampAndTheDigitalColours) {
    PaletteBank bank = initial_bank();
    for (uint8_t i = 0; i < 16; ++i) {
        EXPECT_EQ(bank[0][i], machine::PaletteEntry{});
        EXPECT_EQ(bank[1][i], (machine::PaletteEntry{i, i, i}));
        for (int row = 3; row < 17; ++row) EXPECT_EQ(bank[row][i], machine::PaletteEntry{});
    }
    // In row 2 the entry number's bits pick the components: 1 the third, 2 the second, 4 the
    // first. Adding 8 raises those from 7 to 15, so entry 10 (8 + 2) is {0, 15, 0}, while entry 8
    // alone picks none and stays black.
    EXPECT_EQ(bank[2][0], machine::PaletteEntry{});
    EXPECT_EQ(bank[2][1], (machine::PaletteEntry{0, 0, 7}));
    EXPECT_EQ(bank[2][2], (machine::PaletteEntry{0, 7, 0}));
    EXPECT_EQ(bank[2][4], (machine::PaletteEntry{7, 0, 0}));
    EXPECT_EQ(bank[2][7], (machine::PaletteEntry{7, 7, 7}));
    EXPECT_EQ(bank[2][8], machine::PaletteEntry{});
    EXPECT_EQ(bank[2][10], (machine::PaletteEntry{0, 15, 0}));
    EXPECT_EQ(bank[2][15], (machine::PaletteEntry{15, 15, 15}));
}

TEST_F(PaletteStoreTest, InitBankTakesTheDriverPaletteAndEmptiesTheSpareRows) {
    machine::Palette16 palette;
    // The three components differ for most entries, which exposes swapped ones, and the high bit
    // in the third shows that whole bytes are copied.
    for (uint8_t i = 0; i < 16; ++i) palette[i] = {i, uint8_t(15 - i), uint8_t(i | 0x80)};
    install({.palette = palette});
    // A marker in row 1, which init_bank must leave as it is while it refills the other rows.
    store.bank[1][3] = {9, 9, 9};
    store.init_bank();
    EXPECT_EQ(store.bank[0], row_of(palette));
    EXPECT_EQ(store.bank[1][3], (machine::PaletteEntry{9, 9, 9}));
    EXPECT_EQ(store.bank[2], initial_bank()[2]);
    PaletteSet empty_row;
    empty_row.fill(empty_cell);
    // Rows 3 to 16 now hold the empty mark. In initial_bank they are plain black, which does not
    // count as empty.
    for (int row = 3; row < 17; ++row) {
        EXPECT_EQ(store.bank[row], empty_row);
        EXPECT_TRUE(is_empty(store.bank[row][0]));
    }
}

// A cell read from a file is empty by the mark in bit 7 of a 12-bit green byte alone.
TEST(EmptyEntry, OnlyBitSevenOfGreenCounts) {
    // In the 12-bit form the mark sits in the second byte. The last pair sets every other bit of
    // that byte, and bit 7 of the first, and is still a colour.
    const uint8_t marked[] = {0x00, 0x80}, full_byte[] = {0x11, 0xff}, other_bits[] = {0x88, 0x7f};
    EXPECT_TRUE(is_empty(decode_cell(marked, 12)));
    EXPECT_TRUE(is_empty(decode_cell(full_byte, 12)));
    EXPECT_FALSE(is_empty(decode_cell(other_bits, 12)));
    // Three bytes per cell carry no such mark, so even 0x80 throughout decodes to an ordinary
    // colour.
    const uint8_t wide[] = {0x80, 0x80, 0x80};
    EXPECT_FALSE(is_empty(decode_cell(wide, 24)));
    EXPECT_FALSE(is_empty(machine::PaletteEntry{}));
    EXPECT_TRUE(is_empty(empty_cell));
}

TEST_F(PaletteStoreTest, BankRowIsNullOutsideTheBank) {
    EXPECT_EQ(store.bank_row(-1), nullptr);
    EXPECT_EQ(store.bank_row(17), nullptr);
    EXPECT_EQ(store.bank_row(0), &store.bank[0]);
    EXPECT_EQ(store.bank_row(16), &store.bank[16]);
}

// Row 5 lies beyond the four rows in use: the cell is stored all the same, but the flags for
// column 3 are raised in rows 0 to 3 only.
TEST_F(PaletteStoreTest, WriteCellFlagsItsColumnInTheRowsInUse) {
    store.row_count = 4;
    machine.set_port_log(true);
    store.write_cell(5, 3, machine::PaletteEntry{1, 2, 3});
    EXPECT_EQ(store.bank[5][3], (machine::PaletteEntry{1, 2, 3}));
    for (int row = 0; row < 17; ++row) {
        for (int entry = 0; entry < 16; ++entry)
            EXPECT_EQ(store.cell_redraw[row][entry], row < 4 && entry == 3 ? 1 : 0)
                << row << "," << entry;
    }
    EXPECT_TRUE(machine.port_log().empty());
}

// Each bank cell holds its own row and entry, so a copied cell tells where it came from. The block
// lands at the buffer's top left with sixteen cells per row whatever its width: buffer[2][3]
// receives bank[4][8], which is {4, 8, 0}.
TEST_F(PaletteStoreTest, ReadBlockCopiesIntoRowsOfSixteen) {
    for (uint8_t r = 0; r < 17; ++r)
        for (uint8_t i = 0; i < 16; ++i) store.bank[r][i] = {r, i, 0};
    PaletteBank buffer;
    buffer.fill(row_of({}));
    store.read_block(buffer.data(), 2, 5, 3, 4);
    for (uint8_t k = 0; k < 17; ++k) {
        for (uint8_t j = 0; j < 16; ++j) {
            machine::PaletteEntry want =
                k < 3 && j < 4 ? machine::PaletteEntry{uint8_t(2 + k), uint8_t(5 + j), 0}
                               : machine::PaletteEntry{};
            EXPECT_EQ(buffer[k][j], want) << int(k) << "," << int(j);
        }
    }
}

// Zero and negative counts, of rows or of entries, must leave the buffer, the bank and the flags
// unchanged.
TEST_F(PaletteStoreTest, BlockCopiesOfNoRowsOrNoEntriesDoNothing) {
    PaletteBank buffer{};
    buffer[0].fill(machine::PaletteEntry{1, 1, 1});
    store.read_block(buffer.data(), 0, 0, 0, 16);
    store.read_block(buffer.data(), 0, 0, 16, -1);
    EXPECT_EQ(buffer[0], row_of(uniform({1, 1, 1})));
    store.write_block(buffer.data(), 0, 0, -3, 16);
    store.write_block(buffer.data(), 0, 0, 1, 0);
    EXPECT_EQ(store.bank, initial_bank());
    EXPECT_EQ(store.cell_redraw, CellFlags{});
}

TEST_F(PaletteStoreTest, WriteBlockStoresCellsAndFlagsTheirColumns) {
    store.row_count = 17;
    PaletteBank buffer{};
    buffer[0][0] = {1, 1, 1};
    buffer[0][1] = {2, 2, 2};
    buffer[1][0] = {3, 3, 3};
    buffer[1][1] = {4, 4, 4};
    // The source is read from the buffer's top left, so its columns 0 and 1 go to entries 14 and
    // 15 of rows 6 and 7.
    store.write_block(buffer.data(), 6, 14, 2, 2);
    EXPECT_EQ(store.bank[6][14], (machine::PaletteEntry{1, 1, 1}));
    EXPECT_EQ(store.bank[6][15], (machine::PaletteEntry{2, 2, 2}));
    EXPECT_EQ(store.bank[7][14], (machine::PaletteEntry{3, 3, 3}));
    EXPECT_EQ(store.bank[7][15], (machine::PaletteEntry{4, 4, 4}));
    // The flags go up in all 17 rows in use, not just in the two rows written.
    for (int row = 0; row < 17; ++row) {
        EXPECT_EQ(store.cell_redraw[row][14], 1);
        EXPECT_EQ(store.cell_redraw[row][13], 0);
    }
}

TEST_F(PaletteStoreTest, WholeBankRoundTrip) {
    PaletteBank saved{};
    store.read_block(saved.data(), 0, 0, 17, 16);
    EXPECT_EQ(saved, store.bank);
    PaletteBank changed = saved;
    // The very last cell, so a copy that stops one row or one entry short fails.
    changed[16][15] = {9, 9, 9};
    store.write_block(changed.data(), 0, 0, 17, 16);
    EXPECT_EQ(store.bank, changed);
}

TEST_F(PaletteStoreTest, BlocksReachingPastTheBankStopAtItsEdge) {
    PaletteBank buffer{};
    buffer[0].fill(machine::PaletteEntry{9, 9, 9});
    // Asks for three rows of eight from row 16, entry 12. Only entries 12 to 15 of row 16 exist,
    // so four cells are stored and the rest is dropped.
    store.write_block(buffer.data(), 16, 12, 3, 8);
    EXPECT_EQ(store.bank[16][12], (machine::PaletteEntry{9, 9, 9}));
    EXPECT_EQ(store.bank[16][15], (machine::PaletteEntry{9, 9, 9}));
    EXPECT_EQ(store.bank[15][11], machine::PaletteEntry{});
}

// --- Range clamp -------------------------------------------------------------------------

TEST(ClampRange, KeepsASpanInsideTheRange) {
    struct Case {
        int16_t start, extent, lower, length, result;
    };
    // A start whose end passes lower + length is pulled back to lower + length - extent: 0 + 640 -
    // 196 is 444, and 20 + 100 - 10 is 110. A start below lower is raised to it. When the extent
    // is longer than the range the upper limit wins, so 640 - 700 gives -60. In the last case
    // 32000 + 1000 does not fit in 16 bits, and the start is expected back unchanged.
    const Case cases[] = {
        {630, 196, 0, 640, 444}, {-3, 196, 0, 640, 0},    {10, 700, 0, 640, -60},
        {444, 196, 0, 640, 444}, {445, 196, 0, 640, 444}, {0, 196, 0, 640, 0},
        {5, 10, 20, 100, 20},    {115, 10, 20, 100, 110}, {32000, 1000, 0, 640, 32000},
    };
    for (const Case& c : cases) {
        int16_t p = c.start;
        clamp_range(&p, c.extent, c.lower, c.length);
        EXPECT_EQ(p, c.result) << c.start << " " << c.extent;
    }
}

}  // namespace
}  // namespace kolva
