#include "kolva/bank/palette_store.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "machine/dos/hue98.h"
#include "machine/host/palette_ports.h"

namespace kolva {

namespace {

constexpr uint8_t mcb_kind_middle = 'M';
constexpr uint8_t mcb_kind_last = 'Z';

// A memory control block: kind at 0, owner word at 1 (0 = free), size in paragraphs at 3.
struct ControlBlock {
    uint8_t kind;
    uint16_t owner;
    uint16_t size;
};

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
    auto read_block_header = [&](uint16_t segment, ControlBlock& block) {
        const uint8_t* p = machine_.far_bytes({segment, 0}, 16);
        if (!p) return false;
        block = {p[0], read_word(p + 1), read_word(p + 3)};
        return true;
    };
    auto chain_broken = [] {
        std::fputs(" MCB chain broken!\n", stderr);
        return machine::FarPtr{};
    };

    machine::FarPtr lists = machine_.dos_list_of_lists();
    const uint8_t* first = machine_.far_bytes({lists.segment, uint16_t(lists.offset - 2)}, 2);
    if (!first) return chain_broken();
    uint16_t segment = read_word(first);
    ControlBlock block{};
    if (!read_block_header(segment, block)) return chain_broken();
    for (;;) {
        uint32_t next = uint32_t(segment) + block.size + 1;
        // A chain only runs upwards; a step that wraps around would walk it for ever.
        if (next > 0xffff || !read_block_header(uint16_t(next), block)) return chain_broken();
        segment = uint16_t(next);
        if (block.kind != mcb_kind_middle && block.kind != mcb_kind_last) return chain_broken();
        if (block.owner != 0) {
            machine::FarPtr memory{uint16_t(segment + 1), 0};
            const uint8_t* bytes = machine_.far_bytes(memory, resident_signature_size);
            if (bytes && std::memcmp(bytes, resident_signature, resident_signature_size) == 0)
                return memory;
        }
        if (block.kind == mcb_kind_last) return {};
    }
}

void PaletteStore::hw_set_color(int16_t entry, const machine::PaletteEntry& color) {
    machine::out_palette_entry(machine_, uint8_t(entry & 0xff), color);
}

uint8_t* PaletteStore::resident_bytes() {
    return machine_.far_bytes(resident, resident_block_size);
}

PaletteSet PaletteStore::resident_palette() {
    PaletteSet palette{};
    if (const uint8_t* block = resident_bytes())
        std::memcpy(palette.data(), block + resident_palette_offset, sizeof palette);
    return palette;
}

uint8_t PaletteStore::resident_brightness() {
    const uint8_t* block = resident_bytes();
    return block ? block[resident_brightness_offset] : 100;
}

void PaletteStore::set_palette_entry(int16_t entry, const machine::PaletteEntry& color) {
    uint8_t* block = resident_bytes();
    if (!block || !valid_entry(entry)) return;
    uint8_t* driver_palette = block + resident_palette_offset;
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
