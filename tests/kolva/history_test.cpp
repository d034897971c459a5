#include "kolva/history.h"

#include <gtest/gtest.h>

namespace kolva {
namespace {

class HistoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(history_start(history, machine, store.bank), 0);
        history.undo_enabled = true;
    }
    // One turn of the main loop that changed entry 0 of each given row to `red`.
    void step(std::initializer_list<int16_t> rows, uint8_t red, uint8_t green = 1) {
        for (int16_t row : rows) store.write_cell(row, 0, ColorGRB{green, red, 2});
        history_record(history, store.bank);
    }
    uint8_t red(int16_t row) const { return store.bank[row][0].red; }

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

TEST_F(HistoryTest, OneRowStepLaysOutSeparatorsAroundOldAndNewRows) {
    const PaletteSet old_row = store.bank[4];
    step({4}, 9);
    const HistoryRecord* r = history.history;
    EXPECT_EQ(r[0].row, history_separator);
    EXPECT_EQ(r[1].row, 4);
    EXPECT_EQ(r[1].set, old_row);
    EXPECT_EQ(r[2].row, history_separator);
    EXPECT_EQ(r[3].row, 4);
    EXPECT_EQ(r[3].set, store.bank[4]);
    EXPECT_EQ(r[4].row, history_separator);
    EXPECT_EQ(history.history_cursor, 2);
    EXPECT_EQ(history.redo_limit, 4);

    EXPECT_EQ(history_undo(history, store), 0);
    EXPECT_EQ(store.bank[4], old_row);
    EXPECT_EQ(history.history_cursor, 0);
    EXPECT_EQ(history.redo_pos, 2);

    EXPECT_EQ(history_redo(history, store), 2);
    EXPECT_EQ(red(4), 9);
    EXPECT_EQ(history_redo(history, store), 0);
}

TEST_F(HistoryTest, UndoWritesThroughTheStoreSoCellsAreFlagged) {
    step({4}, 9);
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

// A step keeps only the old values of the step before it, so after two undos the first redo
// brings back the later step's rows as they were before it, and the earlier step stays undone.
TEST_F(HistoryTest, StepsOnDifferentRowsRedoOnlyTheLaterStep) {
    const uint8_t row3 = red(3), row8 = red(8);
    step({3}, 5);
    step({8}, 6);
    history_undo(history, store);
    EXPECT_EQ(red(8), row8);
    EXPECT_EQ(red(3), 5);
    history_undo(history, store);
    EXPECT_EQ(red(3), row3);

    history_redo(history, store);
    EXPECT_EQ(red(3), row3);
    EXPECT_EQ(red(8), row8);
    history_redo(history, store);
    EXPECT_EQ(red(3), row3);
    EXPECT_EQ(red(8), 6);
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
    for (int i = 0; i < 48; ++i) step({int16_t(i % 17)}, uint8_t(i % 15 + 1));
    EXPECT_EQ(history.history_cursor, 96);
    PaletteStore replay{machine};
    for (int i = 0; i < 16; ++i)
        replay.write_cell(int16_t(i % 17), 0, ColorGRB{1, uint8_t(i % 15 + 1), 2});
    const PaletteBank after16 = replay.bank;

    step({2}, 14, 7);
    EXPECT_EQ(history.history_cursor, 66);  // recorded from 64: separator, old row, cursor
    int undone = 0;
    while (history.history_cursor != 0 && undone < 100) {
        history_undo(history, store);
        ++undone;
    }
    EXPECT_EQ(undone, 33);
    EXPECT_EQ(store.bank, after16);
}

// Seventeen changed rows starting at record 94 would need records up to 130: the rows that do
// not leave a record for the closing separator are not recorded for redo.
TEST_F(HistoryTest, AStepThatWouldOverrunTheRecordsIsCutShort) {
    for (int i = 0; i < 47; ++i) step({int16_t(i % 17)}, uint8_t(i % 15 + 1));
    ASSERT_EQ(history.history_cursor, 94);
    const PaletteBank before = store.bank;
    step({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 15, 3);
    EXPECT_LE(history.redo_limit, history_records - 1);
    EXPECT_EQ(history.history[history.redo_limit].row, history_separator);

    history_undo(history, store);
    EXPECT_EQ(store.bank, before);
    history_redo(history, store);
    for (int16_t row = 0; row < 14; ++row) EXPECT_EQ(red(row), 15) << "row " << row;
    for (int16_t row = 14; row < bank_rows; ++row) EXPECT_EQ(store.bank[row], before[row]);

    step({5}, 1);  // the history goes on working after the cut
    history_undo(history, store);
    EXPECT_EQ(red(5), 15);
}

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
