#include "kolva/bank/palette_store.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "machine/dos/hue98.h"
#include "machine/host/palette_ports.h"

namespace kolva {

namespace {

uint16_t read_word(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}

bool valid_entry(int16_t entry) {
    return entry >= 0 && entry < palette_entries;
}
bool valid_row(int16_t row) {
    return row >= 0 && row < bank_rows;
}

}  // namespace

PaletteBank initial_bank() {
    PaletteBank bank{};
    for (uint8_t i = 0; i < palette_entries; ++i) bank[1][i] = machine::PaletteEntry{i, i, i};
    bank[2] = machine::digital_colors;
    return bank;
}

machine::FarPtr PaletteStore::find_resident_palette() {
    auto control_block = [&](uint16_t segment) {
        return machine_.far_bytes({segment, 0}, machine::control_block_bytes);
    };
    auto chain_broken = [] {
        std::fputs(" MCB chain broken!\n", stderr);
        return machine::FarPtr{};
    };

    machine::FarPtr lists = machine_.dos_list_of_lists();
    const uint8_t* first = machine_.far_bytes({lists.segment, uint16_t(lists.offset - 2)}, 2);
    if (!first) return chain_broken();
    const uint16_t first_segment = read_word(first);
    const uint8_t* first_block = control_block(first_segment);
    if (!first_block) return chain_broken();
    // The first block is DOS's own: only its size is used, to step over it.
    const uint32_t next =
        uint32_t(first_segment) + machine::memory_block(first_segment, first_block).paragraphs + 1;

    machine::FarPtr found{};
    const machine::ChainEnd end =
        machine::walk_memory_chain(next, control_block, [&](const machine::MemoryBlock& block) {
            if (block.owner == 0) return true;
            const machine::FarPtr memory{block.block(), 0};
            if (machine::hue98_signature_at(
                    machine_.far_bytes(memory, machine::hue98_signature.size())))
                found = memory;
            return found.is_null();
        });
    return end == machine::ChainEnd::broken ? chain_broken() : found;
}

void PaletteStore::hw_set_color(int16_t entry, const machine::PaletteEntry& color) {
    machine::out_palette_entry(machine_, uint8_t(entry & 0xff), color);
}

uint8_t* PaletteStore::resident_bytes() {
    return machine_.far_bytes(resident, machine::hue98_block_bytes);
}

PaletteSet PaletteStore::resident_palette() {
    PaletteSet palette{};
    if (const uint8_t* block = resident_bytes())
        std::memcpy(palette.data(), block + machine::hue98_palette_at, sizeof palette);
    return palette;
}

uint8_t PaletteStore::resident_brightness() {
    const uint8_t* block = resident_bytes();
    return block ? block[machine::hue98_brightness_at] : 100;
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
        PaletteSet current = resident_palette();
        // Entry 15 the same as all others would leave nothing visible: black and white instead.
        if (std::all_of(current.begin(), current.begin() + 15,
                        [&](const machine::PaletteEntry& c) { return c == color; })) {
            std::fputc('\a', stderr);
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
    bank[0] = resident_palette();
    for (int16_t row = 3; row < bank_rows; ++row) bank[row].fill(empty_color);
}

void PaletteStore::apply_brightness() {
    if (!resident_bytes()) return;
    const PaletteSet shown = machine::hue98_shown_palette(
        machine::Hue98{.brightness = resident_brightness(), .palette = resident_palette()});
    for (int16_t i = 0; i < palette_entries; ++i) hw_set_color(i, shown[i]);
}

PaletteSet* PaletteStore::bank_row(int16_t row) {
    return valid_row(row) ? &bank[row] : nullptr;
}

void PaletteStore::write_cell(int16_t row, int16_t entry, const machine::PaletteEntry& color) {
    if (!valid_row(row) || !valid_entry(entry)) return;
    bank[row][entry] = color;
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
