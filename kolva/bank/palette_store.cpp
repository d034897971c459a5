/*
 * Moves colours between the resident driver's data block in DOS memory, the hardware palette, and
 * the bank of rows that the editor works on. live_row reads the driver into row 0 and
 * write_back_live returns it, while HardwarePlace translates between grid cells and hardware
 * entries in both directions. So resident, screen, place and bits must be set before init_bank
 * takes row 0. Without a driver block, set_palette_entry and set_palette_entry256 do nothing, not
 * even to the hardware. A wide file keeps its palettes in `wide`, and the shown one is worked on
 * as a copy in the rows from 1 on.
 */
#include "kolva/bank/palette_store.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "machine/dos/hue98.h"
#include "machine/host/hue98_driver.h"
#include "machine/host/palette_ports.h"
#include "machine/host/state.h"

namespace kolva {

namespace {

// The bound of a 16-entry palette; code that handles 256 entries checks its own range.
bool valid_entry(int16_t entry) {
    return entry >= 0 && entry < palette_entries;
}
bool valid_row(int16_t row) {
    return row >= 0 && row < bank_rows;
}

}  // namespace

// With first 16, count 15 and first_colour 1, colour 1 gives entry 16 and colour 15 gives entry
// 30, while colour 0 lies before the place and gives -1. A count of 0 gives -1 for any colour.
int16_t HardwarePlace::entry_of_colour(int colour) const {
    const int at = colour - first_colour;
    return at >= 0 && at < count ? int16_t(first + at) : int16_t(-1);
}

// In a wide file row 3, column 5 is colour 2 * 16 + 5 = 37, which then goes through the place. Row
// 0 bypasses the place, so its column is the entry itself.
int16_t HardwarePlace::entry(int16_t row, int16_t column) const {
    if (!wide) return entry_of_colour(column);
    if (row == 0) return column;
    return entry_of_colour((row - 1) * palette_entries + column);
}

// The inverse of entry() for the file's own rows: a wide file's colour 37 comes back as row 3,
// column 5, never as row 0. The outputs are left alone when the entry is outside the place, but
// are already written when a narrow file's colour is 16 or more, so use them only on true.
bool HardwarePlace::cell_of(int hardware, int16_t current_row, int16_t& row,
                            int16_t& column) const {
    const int at = hardware - first;
    if (at < 0 || at >= count) return false;
    const int colour = first_colour + at;
    row = wide ? int16_t(1 + colour / palette_entries) : current_row;
    column = int16_t(colour % palette_entries);
    return wide || colour < palette_entries;
}

// The cells come out at 4 bits, so a row meant for an 8-bit bank still has to pass through
// at_depth.
PaletteSet row_of(const machine::Palette16& palette) {
    PaletteSet row;
    std::copy(palette.begin(), palette.end(), row.begin());
    return row;
}

PaletteBank initial_bank() {
    PaletteBank bank;
    // These cells are black at 4 bits, not empty: a black cell carries a depth and an empty one
    // does not. init_bank later empties rows 3 to 16.
    bank.fill(row_of({}));
    for (uint8_t i = 0; i < palette_entries; ++i) bank[1][i] = machine::PaletteEntry{i, i, i};
    bank[2] = row_of(machine::digital_colors);
    return bank;
}

// The address is only returned; the caller has to put it in `resident` before the other methods
// can reach the driver. A broken chain is reported, and the search's address is returned all the
// same.
machine::FarPtr PaletteStore::find_resident_palette() {
    const machine::Hue98Search search = machine::find_hue98_block(machine_);
    if (search.chain_broken) say(" MCB chain broken!\n");
    return search.address();
}

void PaletteStore::hw_set_color(int16_t entry, const machine::PaletteEntry& color) {
    machine::out_palette_entry(machine_, uint8_t(entry & 0xff), color);
}

void PaletteStore::say(std::string_view bytes) const {
    // Calling an empty std::function would throw, so a store built without a receiver drops the
    // message here.
    if (messages_) messages_(bytes);
}

uint8_t* PaletteStore::resident_bytes() {
    return resident.is_null() ? nullptr : machine_.far_bytes(resident, machine::hue98_block_bytes);
}

machine::Palette16 PaletteStore::resident_palette() {
    return machine::read_hue98(machine_, resident).palette;
}

uint8_t PaletteStore::resident_brightness() {
    return machine::read_hue98(machine_, resident).brightness;
}

// Nothing is written, to the hardware or the block, unless the block is there and the entry is
// 0..15; the two are meant to stay in step.
void PaletteStore::set_palette_entry(int16_t entry, const machine::PaletteEntry& color) {
    uint8_t* block = resident_bytes();
    if (!block || !valid_entry(entry)) return;
    uint8_t* driver_palette = block + machine::hue98_palette_at;
    auto store = [&](int16_t n, const machine::PaletteEntry& c) {
        // Three bytes an entry: entry 5 starts 15 bytes into the driver's palette.
        std::memcpy(driver_palette + 3 * n, &c, sizeof c);
    };

    machine::PaletteEntry shown = color;
    if (entry == 15) {
        // The comparison is with entries 0..14 as the driver holds them now, so a caller that
        // writes a whole palette should write entry 15 last.
        const machine::Palette16 current = resident_palette();
        // Entry 15 the same as all others would leave nothing visible: black and white instead.
        if (std::all_of(current.begin(), current.begin() + 15,
                        [&](const machine::PaletteEntry& c) { return c == color; })) {
            say("\a");
            machine::PaletteEntry black{};
            hw_set_color(0, black);
            store(0, black);
            shown = machine::PaletteEntry{15, 15, 15};
        }
    }
    hw_set_color(entry, shown);
    store(entry, shown);
}

void PaletteStore::set_palette_entry256(int16_t entry, const machine::PaletteEntry256& color) {
    uint8_t* block = resident_bytes();
    if (!block || entry < 0 || entry > 255) return;
    machine::out_palette_entry256(machine_, uint8_t(entry), color);
    // Remembered at 8 bits, so that show_live256 can skip this entry until its colour changes.
    hardware_shown[std::size_t(entry)] = color;
    if (entry < palette_entries) {
        const machine::PaletteEntry four = machine::from_8bit(color);
        std::memcpy(block + machine::hue98_palette_at + 3 * entry, &four, sizeof four);
    }
    // The 256 entries only where the block is of that form and holds them.
    if (!machine::read_hue98(machine_, resident).palette256) return;
    // The bytes are asked for again at the length of the 256-entry form, since `block` was
    // requested for the 16-entry form alone.
    if (uint8_t* whole = machine_.far_bytes(resident, machine::hue98_block256_bytes))
        std::memcpy(whole + machine::hue98_palette256_at + 3 * entry, &color, sizeof color);
}

machine::Palette256 PaletteStore::resident_palette256() {
    if (const std::optional<machine::Palette256> entries =
            machine::read_hue98(machine_, resident).palette256)
        return *entries;
    return std::as_const(machine_).state().palette.entries256;
}

// Where the place has no entry for a column, the cell stays empty and its slot in `read` stays
// without a value. write_back_live relies on that to tell a colour that was read from one that was
// not.
PaletteSet PaletteStore::live_row(std::array<std::optional<machine::PaletteEntry256>, 16>* read) {
    PaletteSet row;
    if (read) read->fill(std::nullopt);
    if (screen == machine::ScreenMode::colours16) {
        if (place.count == 0) return row;
        // The driver's 16 entries are 4-bit here; `read` gets them widened to 8 bits, and at_depth
        // raises the row itself when the bank is at 8.
        row = row_of(resident_palette());
        for (int16_t i = 0; i < palette_entries; ++i)
            if (read) (*read)[std::size_t(i)] = row[std::size_t(i)].entry256();
        return at_depth(row);
    }
    const machine::Palette256 entries = resident_palette256();
    for (int16_t column = 0; column < palette_entries; ++column) {
        const int16_t entry = place.entry(0, column);
        if (entry < 0) continue;
        const machine::PaletteEntry256& colour = entries[std::size_t(entry)];
        row[std::size_t(column)] = BankCell(colour).at_bits(bits);
        if (read) (*read)[std::size_t(column)] = colour;
    }
    return row;
}

// Rows 1 and 2 keep what they hold. Forgetting hardware_shown makes the next show_live256 write
// all the colours it wants.
void PaletteStore::init_bank() {
    bank[0] = live_row(&live_read);
    for (int16_t row = 3; row < bank_rows; ++row) bank[row].fill(empty_cell);
    hardware_shown.fill(std::nullopt);
}

// The driver's stored palette is at full levels, so the dimmed colours go straight to the ports;
// going through the setters would write them into the block as well.
void PaletteStore::apply_brightness() {
    if (!resident_bytes()) return;
    const machine::Hue98 driver = machine::read_hue98(machine_, resident);
    if (screen == machine::ScreenMode::colours16) {
        const machine::Palette16 shown_palette = machine::hue98_shown_palette(driver);
        for (int16_t i = 0; i < palette_entries; ++i) hw_set_color(i, shown_palette[i]);
        return;
    }
    // The 256 entries as the driver keeps them in force; a driver of 16 gives its 16.
    if (driver.palette256) {
        const machine::Palette256 shown_palette = machine::hue98_shown_palette256(driver);
        for (int i = 0; i < 256; ++i)
            machine::out_palette_entry256(machine_, uint8_t(i), shown_palette[std::size_t(i)]);
        return;
    }
    const machine::Palette16 shown_palette = machine::hue98_shown_palette(driver);
    for (int i = 0; i < palette_entries; ++i)
        machine::out_palette_entry256(machine_, uint8_t(i),
                                      machine::to_8bit(shown_palette[std::size_t(i)]));
}

// First gathers the colour wanted for each entry, then writes the differences, so an entry claimed
// twice is written once, with the last claim. Empty cells claim nothing and leave their entry as
// it is.
void PaletteStore::show_live256(int16_t current_row) {
    std::array<std::optional<machine::PaletteEntry256>, 256> wanted{};
    auto take = [&](int16_t row, int16_t column) {
        const int16_t entry = place.entry(row, column);
        const BankCell& cell = bank[std::size_t(row)][std::size_t(column)];
        if (entry >= 0 && cell) wanted[std::size_t(entry)] = cell.entry256();
    };
    if (!place.wide) {
        if (!valid_row(current_row)) return;
        for (int16_t column = 0; column < palette_entries; ++column) take(current_row, column);
    } else {
        for (int16_t row = 1; row <= rows_per_palette(); ++row)
            for (int16_t column = 0; column < palette_entries; ++column) take(row, column);
        // Taken after the file's rows so that row 0 wins entries 0..15. Once another row is
        // current, the file's own colours differ from hardware_shown and are written back.
        if (current_row == 0)
            for (int16_t column = 0; column < palette_entries; ++column) take(0, column);
    }
    for (std::size_t entry = 0; entry < wanted.size(); ++entry)
        if (wanted[entry] && wanted[entry] != hardware_shown[entry])
            set_palette_entry256(int16_t(entry), *wanted[entry]);
}

void PaletteStore::write_back_live() {
    const PaletteSet& live = bank[0];
    if (screen == machine::ScreenMode::colours16) {
        // An empty cell of the live row leaves the driver's entry as it is.
        for (int16_t i = 0; i < palette_entries; ++i) {
            // Ascending columns give ascending entries, so entry 15 is checked against the new
            // colours of the others.
            const int16_t entry = place.entry(0, i);
            if (!is_empty(live[std::size_t(i)]) && entry >= 0)
                set_palette_entry(entry, *live[std::size_t(i)]);
        }
        return;
    }
    // Row 0's colour of a column: the bytes the driver held while the cell is as read from them.
    auto changed = [&](int16_t column) {
        const std::optional<machine::PaletteEntry256>& read = live_read[std::size_t(column)];
        // Compared at the bank's depth, because a 4-bit cell can't show the full 8-bit level it
        // came from. An untouched cell therefore returns the bytes read, without rounding.
        return !read || BankCell(*read).at_bits(bits) != live[std::size_t(column)];
    };
    auto row0 = [&](int16_t column) {
        const std::optional<machine::PaletteEntry256>& read = live_read[std::size_t(column)];
        return changed(column) ? live[std::size_t(column)].entry256() : *read;
    };
    if (!place.wide) {
        for (int16_t column = 0; column < palette_entries; ++column) {
            const int16_t entry = place.entry(0, column);
            if (entry >= 0 && live[std::size_t(column)]) set_palette_entry256(entry, row0(column));
        }
        return;
    }
    for (int16_t row = 1; row <= rows_per_palette(); ++row) {
        for (int16_t column = 0; column < palette_entries; ++column) {
            const int16_t entry = place.entry(row, column);
            const BankCell& cell = bank[std::size_t(row)][std::size_t(column)];
            if (entry < 0) continue;
            // A wide file's row 0 is indexed by entry, not by the column of the file's row. A
            // changed row 0 cell takes precedence over the file's colour in that entry.
            if (entry < palette_entries && live[std::size_t(entry)] && changed(entry))
                set_palette_entry256(entry, row0(entry));
            else if (cell)
                set_palette_entry256(entry, cell.entry256());
        }
    }
}

// Rounds up: 40 colours take (40 + 15) / 16 = 3 rows and 256 take 16. With no wide colours the
// result is still 1, so callers can divide by it.
int16_t PaletteStore::rows_per_palette() const {
    return int16_t(
        std::clamp((wide_colours + palette_entries - 1) / palette_entries, 1, int(file_sets)));
}

void PaletteStore::park_shown() {
    // Palettes lie end to end in `wide`: at 3 rows each, palette 2 starts at row 6. While `wide`
    // is still empty the bounds test makes this a no-op.
    const std::size_t at = std::size_t(palette_shown) * std::size_t(rows_per_palette());
    if (!place.wide || at + std::size_t(rows_per_palette()) > wide.size()) return;
    std::copy_n(bank.begin() + 1, rows_per_palette(), wide.begin() + long(at));
}

void PaletteStore::show_palette(int16_t palette) {
    const int16_t rows = rows_per_palette();
    const std::size_t at = std::size_t(palette) * std::size_t(rows);
    if (!place.wide || palette < 0 || at + std::size_t(rows) > wide.size()) return;
    // Must come before palette_shown changes, since parking uses it as the destination; the other
    // order would store the old rows over the new palette. Showing the same palette again keeps
    // its edits for the same reason.
    park_shown();
    palette_shown = palette;
    write_block(wide.data() + at, 1, 0, rows, palette_entries);
}

// hardware_shown, screen and resident stay, as they describe the machine and not a file. A second
// exchange with the same `other` restores the first file.
void PaletteStore::exchange_file(FileBank& other) {
    std::swap(bank, other.bank);
    std::swap(bits, other.bits);
    std::swap(place, other.place);
    std::swap(wide_colours, other.wide_colours);
    std::swap(wide, other.wide);
    std::swap(palette_shown, other.palette_shown);
    std::swap(live_read, other.live_read);
    for (std::array<uint8_t, palette_entries>& row : cell_redraw) row.fill(1);
}

// Lays the shown rows over a copy, so unparked edits are included while the store stays unchanged.
// A narrow file gives all 16 rows, empty ones too.
std::vector<PaletteSet> PaletteStore::file_rows() const {
    if (!place.wide) return {bank.begin() + 1, bank.end()};
    std::vector<PaletteSet> rows = wide;
    const std::size_t at = std::size_t(palette_shown) * std::size_t(rows_per_palette());
    if (at + std::size_t(rows_per_palette()) <= rows.size())
        std::copy_n(bank.begin() + 1, rows_per_palette(), rows.begin() + long(at));
    return rows;
}

const PaletteSet* bank_row(const PaletteBank& bank, int16_t row) {
    return valid_row(row) ? &bank[row] : nullptr;
}

PaletteSet* PaletteStore::bank_row(int16_t row) {
    return valid_row(row) ? &bank[row] : nullptr;
}

PaletteSet PaletteStore::at_depth(const PaletteSet& row) const {
    PaletteSet cells;
    std::transform(row.begin(), row.end(), cells.begin(),
                   [&](const BankCell& cell) { return cell.at_bits(bits); });
    return cells;
}

// The conversion keeps the bank at one depth, which comparisons need because equal cells must
// match in depth too. A row beyond row_count is still stored; row_count limits just the redraw
// flags.
void PaletteStore::write_cell(int16_t row, int16_t entry, const BankCell& cell) {
    if (!valid_row(row) || !valid_entry(entry)) return;
    bank[row][entry] = cell.at_bits(bits);
    int16_t rows_in_use = std::min<int16_t>(row_count, bank_rows);
    for (int16_t r = 0; r < rows_in_use; ++r) cell_redraw[r][entry] = 1;
}

void PaletteStore::read_block(PaletteSet* buffer, int16_t first_row, int16_t first_entry,
                              int16_t rows, int16_t entries) const {
    for (int16_t k = 0; k < rows; ++k) {
        for (int16_t j = 0; j < entries && j < palette_entries; ++j) {
            int16_t row = int16_t(first_row + k), entry = int16_t(first_entry + j);
            // Positions off the bank are skipped and their buffer slots keep what they held, so
            // the caller should fill the buffer first.
            if (valid_row(row) && valid_entry(entry)) buffer[k][j] = bank[row][entry];
        }
    }
}

// Copies empty cells as well, clearing their targets. With first_entry 14 and 4 entries, the last
// two fall on 16 and 17 and are dropped by write_cell.
void PaletteStore::write_block(const PaletteSet* buffer, int16_t first_row, int16_t first_entry,
                               int16_t rows, int16_t entries) {
    for (int16_t k = 0; k < rows; ++k) {
        for (int16_t j = 0; j < entries && j < palette_entries; ++j)
            write_cell(int16_t(first_row + k), int16_t(first_entry + j), buffer[k][j]);
    }
}

// With lower 0, length 16 and extent 4, a coordinate of 14 becomes 12. At most one bound is
// applied per call: extent 20 moves a coordinate of 3 to -4.
void clamp_range(int16_t* coordinate, int16_t extent, int16_t lower, int16_t length) {
    int16_t upper = int16_t(lower + length);
    if (*coordinate < lower)
        *coordinate = lower;
    else if (int16_t(*coordinate + extent) > upper)
        *coordinate = int16_t(upper - extent);
}

}  // namespace kolva
