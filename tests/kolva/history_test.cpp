/*
 * Tests the undo history of a palette bank by editing cells, recording turns and comparing whole
 * banks after undo and redo. The fixture shares one machine, store and history: edits go into the
 * store, history_record compares its bank with a snapshot, and undo and redo write back through
 * the same store. A step lies in the records as the old rows between two separators, and undo
 * swaps them with the current rows so that redo can use the same place. Later tests fill the
 * records until old steps are dropped, and the random test checks every move against plain lists
 * of banks.
 */
#include "kolva/bank/history.h"

#include <gtest/gtest.h>

#include <vector>

namespace kolva {
namespace {

class HistoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(history_start(history, machine, store.bank), 0);
        // Set after history_start, so the tests run with undo on whatever the start leaves in the
        // flag.
        history.undo_enabled = true;
    }
    // One turn of the main loop that changed entry 0 of each given row to `red`.
    void step(std::initializer_list<int16_t> rows, uint8_t red, uint8_t green = 1) {
        // All rows are written before the single history_record, so they form one step however
        // many there are. The entry's order is green, red, blue.
        for (int16_t row : rows) store.write_cell(row, 0, machine::PaletteEntry{green, red, 2});
        history_record(history, store.bank);
    }
    // Reads through the cell to its entry, so cell 0 of the row must hold a colour and not be
    // empty.
    uint8_t red(int16_t row) const { return store.bank[row][0]->red; }

    machine::Machine machine;
    PaletteStore store{machine};
    History history;
};

TEST_F(HistoryTest, UndoRightAfterStartDoesNothing) {
    const PaletteBank before = store.bank;
    EXPECT_EQ(history_undo(history, store), 0);
    EXPECT_EQ(history_redo(history, store), 0);
    EXPECT_EQ(store.bank, before);
}

TEST_F(HistoryTest, AnUnchangedBankRecordsNothing) {
    history_record(history, store.bank);
    EXPECT_EQ(history.history_cursor, 0);
    EXPECT_EQ(history.redo_limit, 0);
}

TEST_F(HistoryTest, OneRowStepKeepsTheOldRowBetweenSeparators) {
    const PaletteSet old_row = store.bank[4];
    step({4}, 9);
    const PaletteSet new_row = store.bank[4];
    // Points into the live records, so the later checks of r[1] see what undo and redo swap into
    // it.
    const HistoryRecord* r = history.history.data();
    EXPECT_EQ(r[0].row, history_separator);
    EXPECT_EQ(r[1].row, 4);
    EXPECT_EQ(r[1].set, old_row);
    EXPECT_EQ(r[2].row, history_separator);
    EXPECT_EQ(history.history_cursor, 2);
    EXPECT_EQ(history.redo_limit, 2);

    EXPECT_EQ(history_undo(history, store), 0);
    EXPECT_EQ(store.bank[4], old_row);
    EXPECT_EQ(history.history_cursor, 0);
    EXPECT_EQ(history.redo_pos, 0);
    EXPECT_EQ(r[1].set, new_row);  // the record now holds what redo brings back

    // Redo returns 2 here, where the cursor stood before the undo, and 0 when nothing is left to
    // redo.
    EXPECT_EQ(history_redo(history, store), 2);
    EXPECT_EQ(store.bank[4], new_row);
    EXPECT_EQ(r[1].set, old_row);
    EXPECT_EQ(history_redo(history, store), 0);
}

TEST_F(HistoryTest, UndoWritesThroughTheStoreSoCellsAreFlagged) {
    step({4}, 9);
    // Clears the flags left by the step, so those checked below come from the undo. Row 4 alone
    // changed, yet the first and last cells of the bank must be flagged.
    store.cell_redraw = {};
    history_undo(history, store);
    EXPECT_EQ(store.cell_redraw[0][0], 1);
    EXPECT_EQ(store.cell_redraw[16][15], 1);
    history_record(history, store.bank);  // the bank equals the snapshot again
    EXPECT_EQ(history.history_cursor, 0);
}

TEST_F(HistoryTest, ANewStepAfterUndoDropsWhatCouldBeRedone) {
    step({3}, 5);
    history_undo(history, store);
    history_record(history, store.bank);
    step({6}, 7);
    const PaletteBank after = store.bank;
    EXPECT_EQ(history_redo(history, store), 0);
    EXPECT_EQ(store.bank, after);
}

// Every undo gives the bank from before its step and every redo the bank from after it, in both
// directions over steps on different rows, on the same rows and on several rows at once.
TEST_F(HistoryTest, UndosAndRedosPassThroughExactlyTheBanksThatExisted) {
    // banks[k] is the bank after k steps and banks[0] the one at the start, so undoing step k must
    // give banks[k - 1].
    std::vector<PaletteBank> banks{store.bank};
    const std::vector<std::vector<int16_t>> steps{{3}, {8}, {3, 8}, {0, 16}, {8}};
    uint8_t red_level = 1;
    for (const auto& rows : steps) {
        // The level rises with every write, from 1 to 7 over the five steps, so no two recorded
        // writes to a row are alike.
        for (int16_t row : rows) store.write_cell(row, 0, machine::PaletteEntry{1, red_level++, 2});
        history_record(history, store.bank);
        banks.push_back(store.bank);
    }
    for (size_t k = steps.size(); k > 0; --k) {
        history_undo(history, store);
        EXPECT_EQ(store.bank, banks[k - 1]) << "undo to " << k - 1;
    }
    EXPECT_EQ(history_undo(history, store), 0);
    for (size_t k = 1; k <= steps.size(); ++k) {
        history_redo(history, store);
        EXPECT_EQ(store.bank, banks[k]) << "redo to " << k;
    }
    EXPECT_EQ(history_redo(history, store), 0);
    // From step 5, two undos lead to 3 and one redo to 4, which is banks[steps.size() - 1].
    history_undo(history, store);
    history_undo(history, store);
    history_redo(history, store);
    EXPECT_EQ(store.bank, banks[steps.size() - 1]);
}

TEST_F(HistoryTest, StepsOnTheSameRowUndoAndRedoExactly) {
    const uint8_t original = red(5);
    for (uint8_t v = 1; v <= 4; ++v) step({5}, v);
    for (uint8_t v = 3; v >= 1; --v) {
        history_undo(history, store);
        EXPECT_EQ(red(5), v);
    }
    history_undo(history, store);
    EXPECT_EQ(red(5), original);
    EXPECT_EQ(history_undo(history, store), 0);
    for (uint8_t v = 1; v <= 4; ++v) {
        history_redo(history, store);
        EXPECT_EQ(red(5), v);
    }
}

TEST_F(HistoryTest, AManyRowStepIsUndoneByOneUndo) {
    const PaletteBank before = store.bank;
    step({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 11);
    history_undo(history, store);
    EXPECT_EQ(store.bank, before);
    history_redo(history, store);
    for (int16_t row = 0; row < bank_rows; ++row) EXPECT_EQ(red(row), 11);
}

TEST_F(HistoryTest, The49thOneRowStepDropsTheSixteenOldestSteps) {
    // Each step takes two records, a separator and a row, so 48 steps end at 96. A row comes round
    // again after 17 steps with a different red level (row 0 gets 1, 3, 5), so every visit changes
    // it.
    for (int i = 0; i < 48; ++i) step({int16_t(i % 17)}, uint8_t(i % 15 + 1));
    EXPECT_EQ(history.history_cursor, 96);
    // A second store gets only the first 16 writes, which gives the bank that the oldest remaining
    // undo must reach.
    PaletteStore replay{machine};
    for (int i = 0; i < 16; ++i)
        replay.write_cell(int16_t(i % 17), 0, machine::PaletteEntry{1, uint8_t(i % 15 + 1), 2});
    const PaletteBank after16 = replay.bank;

    step({2}, 14, 7);
    EXPECT_EQ(history.history_cursor, 66);  // recorded from 64: separator, old row, cursor
    int undone = 0;
    // The bound of 100 ends the loop if the cursor stops moving. The 66 records hold 33 steps: 32
    // kept and the new one.
    while (history.history_cursor != 0 && undone < 100) {
        history_undo(history, store);
        ++undone;
    }
    EXPECT_EQ(undone, 33);
    EXPECT_EQ(store.bank, after16);
}

// Seventeen changed rows starting at record 94 take records up to 112: the step is whole, and the
// closing separator stays inside the records.
TEST_F(HistoryTest, AFullStepLateInTheRecordsIsKeptWhole) {
    for (int i = 0; i < 47; ++i) step({int16_t(i % 17)}, uint8_t(i % 15 + 1));
    ASSERT_EQ(history.history_cursor, 94);
    const PaletteBank before = store.bank;
    step({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 15, 3);
    const PaletteBank after = store.bank;
    EXPECT_LE(history.redo_limit, history_records - 1);
    EXPECT_EQ(history.history[history.redo_limit].row, history_separator);

    history_undo(history, store);
    EXPECT_EQ(store.bank, before);
    history_redo(history, store);
    EXPECT_EQ(store.bank, after);

    step({5}, 1);  // the next step compacts first and the history goes on working
    EXPECT_LT(history.history_cursor, history_compact_at);
    // The two undos lead to the full step's result, red 15 in row 5, and then to the bank before
    // it, so compacting must have kept all 17 old rows.
    history_undo(history, store);
    EXPECT_EQ(red(5), 15);
    history_undo(history, store);
    EXPECT_EQ(store.bank, before);
}

// Steps of every size, undone and redone at random, never leave the records, and the bank always
// equals the one the same moves give on a plain list of banks.
TEST_F(HistoryTest, RandomStepsUndosAndRedosStayInsideTheRecordsAndExact) {
    // The back of done is the current bank, and undone holds the banks that redo can bring back,
    // nearest last.
    std::vector<PaletteBank> done{store.bank}, undone;
    uint32_t seed = 12345;
    // The seed is fixed, so a failing turn number can be repeated. The product wraps at 32 bits
    // and the upper half gives the number.
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int turn = 0; turn < 3000; ++turn) {
        uint32_t what = next(10);
        if (what < 2) {
            // Read before the undo moves it. Compacting drops old steps that done still lists, so
            // the cursor, not the list, tells whether an undo can happen.
            int16_t cursor = history.history_cursor;
            history_undo(history, store);
            if (cursor != 0 && done.size() > 1) {
                undone.push_back(done.back());
                done.pop_back();
            }
        } else if (what < 4) {
            bool could = history.redo_pos < history.redo_limit;
            history_redo(history, store);
            if (could) {
                done.push_back(undone.back());
                undone.pop_back();
            }
        } else {
            // One edit turn in six writes 17 cells, the others one to four. Rows are drawn at
            // random and can repeat, so 17 writes may touch fewer rows.
            uint32_t rows = what == 9 ? 17 : next(4) + 1;
            for (uint32_t k = 0; k < rows; ++k)
                store.write_cell(int16_t(next(17)), int16_t(next(16)),
                                 machine::PaletteEntry{uint8_t(next(16)), uint8_t(next(16)), 3});
            // The writes may put back what was there. Such a turn is no step, so neither list
            // changes.
            if (store.bank != done.back()) {
                done.push_back(store.bank);
                undone.clear();
            }
            history_record(history, store.bank);
        }
        ASSERT_GE(history.history_cursor, 0);
        ASSERT_LE(history.redo_limit, history_records - 1);
        ASSERT_EQ(history.history[history.redo_limit].row, history_separator);
        ASSERT_EQ(store.bank, done.back()) << "turn " << turn;
    }
}

// Uses no fixture, because its SetUp demands that history_start succeeds.
TEST(HistoryStart, FailsWithoutRoomOnTheNearHeap) {
    machine::Config config;
    config.near_heap_bytes = 1000;
    machine::Machine machine{config};
    PaletteStore store{machine};
    History history;
    EXPECT_EQ(history_start(history, machine, store.bank), 1);
}

}  // namespace
}  // namespace kolva
