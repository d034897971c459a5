// The undo history: a ring of row records compared against a snapshot of the bank once a turn.
#pragma once

#include <cstdint>
#include <vector>

#include "kolva/bank/palette_store.h"
#include "machine/host/machine.h"

namespace kolva {

constexpr int16_t history_records = 128;
constexpr int16_t history_separator = -1;
constexpr int16_t history_compact_at = 96;    // a step starting here first drops old steps
constexpr int16_t history_compact_from = 32;  // the first separator from here on is kept

constexpr int16_t no_view = -1;

// One record: a bank row number (or the separator) and that row's 16 cells. The separator that
// opens a step in which a wide file's shown palette changed holds the palette not in effect.
struct HistoryRecord {
    int16_t row;
    PaletteSet set;
    int16_t view = no_view;
};

// What the records take of the near heap, never given back: a row number and 16 entries of
// three bytes each, as the program lays a record out. The host's record holds cells, which also
// tell an empty one apart; the budget stays the program's, so that the memory the editor shows
// does not depend on how the host holds a cell.
constexpr uint32_t history_record_bytes = sizeof(int16_t) + sizeof(machine::Palette16);
static_assert(history_record_bytes == 50);

struct History {
    std::vector<HistoryRecord> history;  // history_records of them once started
    PaletteBank snapshot{};              // the bank as last recorded
    int16_t snapshot_view = 0;           // and the palette it showed
    int16_t history_cursor = 0;
    int16_t redo_pos = 0;
    int16_t redo_limit = 0;
    bool undo_enabled = false;  // set by the main loop from history_start
};

// 0 when ready, 1 when the near heap has no room for the records.
int history_start(History& h, machine::Machine& machine, const PaletteBank& bank, int16_t view = 0);
// A step of whatever changed since the last: the rows, and the palette a wide file shows.
int history_record(History& h, const PaletteBank& bank, int16_t view = 0);
// Both write the snapshot back into the store's bank, and show the palette it showed; the new
// cursor, or 0 when nothing moved.
int16_t history_undo(History& h, PaletteStore& store);
int16_t history_redo(History& h, PaletteStore& store);
// 0 when stored at *index (which then advances), 1 when the history is full.
int push_record(History& h, int16_t row, const PaletteBank& source, int16_t* index);
int history_compact(History& h);

}  // namespace kolva
