/*
 * Records palette changes as rows in one flat array and plays them back for undo and redo. A step
 * is a separator, the old rows, a separator, the new rows and a closing separator. Undo walks down
 * from history_cursor, redo walks up from redo_pos, and both stop at a separator. The snapshot is
 * the state the history stands at; history_record finds changes by comparing the bank with it, so
 * history_start must run first.
 */
#include "kolva/history.h"

#include <cstring>

namespace kolva {
namespace {

void write_separator(History& h, int16_t index) {
    // Only the row is set; the walks test it before they use the set, so old colours may stay
    // there.
    h.history[index].row = history_separator;
}

bool rows_differ(const PaletteSet& a, const PaletteSet& b) {
    return std::memcmp(&a, &b, sizeof(PaletteSet)) != 0;
}

}  // namespace

int history_start(History& h, machine::Machine& machine, const PaletteBank& bank) {
    void* block = machine.near_alloc(sizeof(HistoryRecord) * history_records);
    if (!block) return 1;
    h.history = static_cast<HistoryRecord*>(block);
    // Gives the first history_record a state to compare with.
    h.snapshot = bank;
    h.history_cursor = 0;
    h.redo_pos = 0;
    h.redo_limit = 0;
    return 0;
}

// The last record is kept back for the separator that ends a step: a row that would take it is
// refused like a row that does not fit, so that change of the row is not recorded.
int push_record(History& h, int16_t row, const PaletteBank& source, int16_t* index) {
    if (*index >= history_records - 1) return 1;
    HistoryRecord& record = h.history[*index];
    record.set = source[row];
    record.row = row;
    *index = int16_t(*index + 1);
    return 0;
}

int history_record(History& h, const PaletteBank& bank) {
    if (std::memcmp(&h.snapshot, &bank, sizeof(PaletteBank)) == 0) return 0;
    // Makes room before anything is written, as it moves the records and all three positions.
    if (h.history_cursor >= history_compact_at) history_compact(h);

    write_separator(h, h.history_cursor);
    h.history_cursor = int16_t(h.history_cursor + 1);
    // Remembered for the second loop, which must store the same rows while it overwrites the
    // snapshot.
    bool changed[bank_rows] = {};
    for (int16_t row = 0; row < bank_rows; ++row) {
        changed[row] = rows_differ(h.snapshot[row], bank[row]);
        if (changed[row]) push_record(h, row, h.snapshot, &h.history_cursor);
    }

    // From cursor 0 with two changed rows, separators stand at 0, 3 and 6, old rows at 1 and 2,
    // new rows at 4 and 5. The cursor ends at 3, redo_pos and redo_limit at 6. A record made after
    // an undo overwrites what lay ahead of the cursor.
    h.redo_pos = h.history_cursor;
    write_separator(h, h.redo_pos);
    h.redo_pos = int16_t(h.redo_pos + 1);
    for (int16_t row = 0; row < bank_rows; ++row) {
        if (!changed[row]) continue;
        push_record(h, row, bank, &h.redo_pos);
        h.snapshot[row] = bank[row];
    }
    write_separator(h, h.redo_pos);
    h.redo_limit = h.redo_pos;
    return 0;
}

int16_t history_undo(History& h, PaletteStore& store) {
    if (h.history_cursor == 0) return 0;
    // Marks the separator from which redo will start, before the cursor moves away.
    h.redo_pos = h.history_cursor;
    while (h.history_cursor > 0) {
        h.history_cursor = int16_t(h.history_cursor - 1);
        const HistoryRecord& record = h.history[h.history_cursor];
        if (record.row == history_separator) break;
        h.snapshot[record.row] = record.set;
    }
    // Snapshot and store get the same colours, so the undone state does not count as a new change.
    store.write_block(h.snapshot.data(), 0, 0, bank_rows, palette_entries);
    return h.history_cursor;
}

int16_t history_redo(History& h, PaletteStore& store) {
    if (h.redo_pos >= h.redo_limit) return 0;
    h.history_cursor = h.redo_pos;
    while (h.redo_pos < h.redo_limit) {
        // Steps first, because redo_pos stands on a separator that would end the walk at once.
        h.redo_pos = int16_t(h.redo_pos + 1);
        const HistoryRecord& record = h.history[h.redo_pos];
        if (record.row == history_separator) break;
        h.snapshot[record.row] = record.set;
    }
    store.write_block(h.snapshot.data(), 0, 0, bank_rows, palette_entries);
    return h.history_cursor;
}

int history_compact(History& h) {
    // The separator at the cursor (96 or later) ends the search at the latest.
    int16_t s = history_compact_from;
    while (s < history_records - 1 && h.history[s].row != history_separator) s = int16_t(s + 1);
    // Cutting at a separator keeps the remaining steps whole, with a separator at 0 where undo
    // ends. The ranges overlap, so the copy must run upwards.
    for (int16_t i = s; i < history_records; ++i) h.history[i - s] = h.history[i];
    h.history_cursor = int16_t(h.history_cursor - s);
    h.redo_pos = int16_t(h.redo_pos - s);
    h.redo_limit = int16_t(h.redo_limit - s);
    return 0;
}

}  // namespace kolva
