#include "kolva/bank/palette_store.h"

#include <algorithm>
#include <cstring>

#include "machine/dos/hue98.h"
#include "machine/host/hue98_driver.h"
#include "machine/host/palette_ports.h"

namespace kolva {

namespace {

bool valid_entry(int16_t entry) {
    return entry >= 0 && entry < palette_entries;
}
bool valid_row(int16_t row) {
    return row >= 0 && row < bank_rows;
}

}  // namespace

PaletteSet row_of(const machine::Palette16& palette) {
    PaletteSet row;
    std::copy(palette.begin(), palette.end(), row.begin());
    return row;
}

PaletteBank initial_bank() {
    PaletteBank bank;
    bank.fill(row_of({}));
    for (uint8_t i = 0; i < palette_entries; ++i) bank[1][i] = machine::PaletteEntry{i, i, i};
    bank[2] = row_of(machine::digital_colors);
    return bank;
}

machine::FarPtr PaletteStore::find_resident_palette() {
    const machine::Hue98Search search = machine::find_hue98_block(machine_);
    if (search.chain_broken) say(" MCB chain broken!\n");
    return search.address();
}

void PaletteStore::hw_set_color(int16_t entry, const machine::PaletteEntry& color) {
    machine::out_palette_entry(machine_, uint8_t(entry & 0xff), color);
}

void PaletteStore::say(std::string_view bytes) const {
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

void PaletteStore::set_palette_entry(int16_t entry, const machine::PaletteEntry& color) {
    uint8_t* block = resident_bytes();
    if (!block || !valid_entry(entry)) return;
    uint8_t* driver_palette = block + machine::hue98_palette_at;
    auto store = [&](int16_t n, const machine::PaletteEntry& c) {
        std::memcpy(driver_palette + 3 * n, &c, sizeof c);
    };

    machine::PaletteEntry shown = color;
    if (entry == 15) {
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

void PaletteStore::init_bank() {
    bank[0] = row_of(resident_palette());
    for (int16_t row = 3; row < bank_rows; ++row) bank[row].fill(empty_cell);
}

void PaletteStore::apply_brightness() {
    if (!resident_bytes()) return;
    const machine::Palette16 shown =
        machine::hue98_shown_palette(machine::read_hue98(machine_, resident));
    for (int16_t i = 0; i < palette_entries; ++i) hw_set_color(i, shown[i]);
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
            if (valid_row(row) && valid_entry(entry)) buffer[k][j] = bank[row][entry];
        }
    }
}

void PaletteStore::write_block(const PaletteSet* buffer, int16_t first_row, int16_t first_entry,
                               int16_t rows, int16_t entries) {
    for (int16_t k = 0; k < rows; ++k) {
        for (int16_t j = 0; j < entries && j < palette_entries; ++j)
            write_cell(int16_t(first_row + k), int16_t(first_entry + j), buffer[k][j]);
    }
}

void clamp_range(int16_t* coordinate, int16_t extent, int16_t lower, int16_t length) {
    int16_t upper = int16_t(lower + length);
    if (*coordinate < lower)
        *coordinate = lower;
    else if (int16_t(*coordinate + extent) > upper)
        *coordinate = int16_t(upper - extent);
}

}  // namespace kolva
