#include "kolva/bank/history.h"

#include <cstring>
#include <utility>

namespace kolva {
namespace {

void write_separator(History& h, int16_t index) {
    h.history[index].row = history_separator;
    h.history[index].view = no_view;
}

// A record holds its row as it is in the state not in effect: undo and redo both exchange it
// with the snapshot's row, so a step's old values become its new ones and back.
void exchange_with_snapshot(History& h, HistoryRecord& record) {
    std::swap(record.set, h.snapshot[record.row]);
}

// A step's opening separator that holds a palette shows it again: the store parks the rows it
// shows, which the snapshot then replaces.
void exchange_view(History& h, HistoryRecord& separator, PaletteStore& store) {
    if (separator.view == no_view) return;
    store.park_shown();
    std::swap(separator.view, h.snapshot_view);
    store.palette_shown = h.snapshot_view;
}

}  // namespace

int history_start(History& h, machine::Machine& machine, const PaletteBank& bank, int16_t view) {
    if (!machine.near_alloc(history_record_bytes * history_records)) return 1;
    h.history.assign(history_records, HistoryRecord{history_separator, {}});
    h.snapshot = bank;
    h.snapshot_view = view;
    h.history_cursor = 0;
    h.redo_pos = 0;
    h.redo_limit = 0;
    write_separator(h, 0);
    return 0;
}

// The last record is kept back for the separator that ends the history: a row that would take it
// is refused like a row that does not fit, so that change of the row is not recorded.
int push_record(History& h, int16_t row, const PaletteBank& source, int16_t* index) {
    if (*index >= history_records - 1) return 1;
    HistoryRecord& record = h.history[*index];
    record.set = source[row];
    record.row = row;
    *index = int16_t(*index + 1);
    return 0;
}

// Records before the cursor: the steps in effect, each a separator and its rows with the values
// from before the step. From the cursor to redo_limit: the undone steps, each a separator and its
// rows with the values from after the step. A separator at redo_limit ends the history.
int history_record(History& h, const PaletteBank& bank, int16_t view) {
    // Cells are plain bytes: equal banks are equal bytes.
    if (std::memcmp(&h.snapshot, &bank, sizeof(PaletteBank)) == 0 && view == h.snapshot_view)
        return 0;
    h.redo_limit = h.history_cursor;  // a new change drops what could be redone
    if (h.history_cursor >= history_compact_at) history_compact(h);

    write_separator(h, h.history_cursor);
    h.history[h.history_cursor].view = view == h.snapshot_view ? no_view : h.snapshot_view;
    h.snapshot_view = view;
    h.history_cursor = int16_t(h.history_cursor + 1);
    for (int16_t row = 0; row < bank_rows; ++row) {
        if (std::memcmp(&h.snapshot[row], &bank[row], sizeof(PaletteSet)) == 0) continue;
        push_record(h, row, h.snapshot, &h.history_cursor);
        h.snapshot[row] = bank[row];
    }
    write_separator(h, h.history_cursor);
    h.redo_pos = h.history_cursor;
    h.redo_limit = h.history_cursor;
    return 0;
}

int16_t history_undo(History& h, PaletteStore& store) {
    if (h.history_cursor == 0) return 0;
    while (h.history_cursor > 0) {
        h.history_cursor = int16_t(h.history_cursor - 1);
        HistoryRecord& record = h.history[h.history_cursor];
        if (record.row == history_separator) {
            exchange_view(h, record, store);
            break;
        }
        exchange_with_snapshot(h, record);
    }
    h.redo_pos = h.history_cursor;
    store.write_block(h.snapshot.data(), 0, 0, bank_rows, palette_entries);
    return h.history_cursor;
}

int16_t history_redo(History& h, PaletteStore& store) {
    if (h.redo_pos >= h.redo_limit) return 0;
    exchange_view(h, h.history[h.redo_pos], store);
    while (h.redo_pos < h.redo_limit) {
        h.redo_pos = int16_t(h.redo_pos + 1);
        HistoryRecord& record = h.history[h.redo_pos];
        if (record.row == history_separator) break;
        exchange_with_snapshot(h, record);
    }
    h.history_cursor = h.redo_pos;
    store.write_block(h.snapshot.data(), 0, 0, bank_rows, palette_entries);
    return h.history_cursor;
}

int history_compact(History& h) {
    if (h.history_cursor < history_compact_from) return 0;
    // The separator at the cursor (96 or later) ends the search at the latest.
    int16_t s = history_compact_from;
    while (s < h.history_cursor && h.history[s].row != history_separator) s = int16_t(s + 1);
    for (int16_t i = s; i <= h.redo_limit; ++i) h.history[i - s] = h.history[i];
    h.history_cursor = int16_t(h.history_cursor - s);
    h.redo_pos = int16_t(h.redo_pos - s);
    h.redo_limit = int16_t(h.redo_limit - s);
    return 0;
}

}  // namespace kolva
