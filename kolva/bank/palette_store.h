// The palette store: the bank of seventeen palettes that the editor shows as a grid, the link to
// the resident palette driver's data block in DOS memory, and the analog palette registers.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "machine/chips/palette.h"
#include "machine/dos/hue98.h"
#include "machine/host/machine.h"

namespace kolva {

constexpr int16_t palette_entries = 16;
constexpr int16_t bank_rows = 17;
// Bank rows 1..16 hold a colour file's palettes 0..15: the most the editor takes from a file
// without a header.
constexpr int16_t file_sets = 16;

// A cell of the bank holds a colour or is empty: a slot that holds none. The level commands
// pass an empty cell by, it never reaches the hardware, and the grid draws it as empty. A colour
// is held at the depth of its palette file on its screen: 4 bits a level (0..15), or 8 bits
// (0..255) for a 24-bit file on the 256-colour screen. An empty cell keeps black and no depth,
// so that equal cells are equal bytes and rows compare as bytes, as often as every turn does.
class BankCell {
  public:
    constexpr BankCell() = default;  // empty
    constexpr BankCell(const machine::PaletteEntry& colour)
        : green_(colour.green), red_(colour.red), blue_(colour.blue), bits_(4) {}
    constexpr BankCell(const machine::PaletteEntry256& colour)
        : green_(colour.green), red_(colour.red), blue_(colour.blue), bits_(8) {}
    constexpr BankCell& operator=(const machine::PaletteEntry& colour) {
        return *this = BankCell(colour);
    }

    constexpr explicit operator bool() const { return bits_ != 0; }
    // The depth of a cell that holds a colour, 4 or 8; 0 for an empty one.
    constexpr int bits() const { return bits_; }
    // The highest level at the cell's depth.
    constexpr int top() const { return bits_ == 8 ? 255 : 15; }
    // A level at the cell's depth: channel 0 red, 1 green, 2 blue, as the level bars count.
    constexpr uint8_t level(int channel) const {
        return channel == 0 ? red_ : channel == 1 ? green_ : blue_;
    }
    // The cell with these levels at its own depth.
    constexpr BankCell with_levels(uint8_t red, uint8_t green, uint8_t blue) const {
        BankCell cell = *this;
        cell.red_ = red;
        cell.green_ = green;
        cell.blue_ = blue;
        return cell;
    }
    // The colour at 4 bits and at 8 bits, through the one conversion of machine::Levels.
    constexpr machine::PaletteEntry entry() const {
        const machine::PaletteEntry at4{green_, red_, blue_};
        return bits_ == 8 ? machine::from_8bit(entry256()) : at4;
    }
    constexpr machine::PaletteEntry256 entry256() const {
        const machine::PaletteEntry256 at8{green_, red_, blue_};
        return bits_ == 8 ? at8 : machine::to_8bit(entry());
    }
    // The same colour at `bits` bits (4 or 8); an empty cell stays empty.
    constexpr BankCell at_bits(int bits) const {
        if (!*this || bits == bits_) return *this;
        return bits == 8 ? BankCell(entry256()) : BankCell(entry());
    }

    // The colour at 4 bits, the 16-colour screen's levels.
    constexpr machine::PaletteEntry operator*() const { return entry(); }
    struct Arrow {
        machine::PaletteEntry colour;
        constexpr const machine::PaletteEntry* operator->() const { return &colour; }
    };
    constexpr Arrow operator->() const { return {entry()}; }

    bool operator==(const BankCell& other) const {
        return std::memcmp(this, &other, sizeof *this) == 0;
    }
    constexpr bool operator==(const machine::PaletteEntry& colour) const {
        return bits_ == 4 && entry() == colour;
    }

  private:
    uint8_t green_ = 0, red_ = 0, blue_ = 0;  // at bits_ bits, in the order of the ports
    uint8_t bits_ = 0;
};
static_assert(sizeof(BankCell) == 4 && std::has_unique_object_representations_v<BankCell>);

constexpr BankCell empty_cell{};
constexpr bool is_empty(const BankCell& cell) {
    return !cell;
}

using PaletteSet = std::array<BankCell, palette_entries>;  // a row of the bank
using PaletteBank = std::array<PaletteSet, bank_rows>;
// The driver's block holds a palette of 16 entries.
static_assert(machine::hue98_palette_at + sizeof(machine::Palette16) <= machine::hue98_block_bytes);

// A row whose cells hold the palette's colours.
PaletteSet row_of(const machine::Palette16& palette);

using CellFlags = std::array<std::array<uint8_t, palette_entries>, bank_rows>;

// Row 0 zero, row 1 a grey ramp, row 2 the digital colours, rows 3..16 zero.
PaletteBank initial_bank();
// Row `row` of the bank; null outside 0..16.
const PaletteSet* bank_row(const PaletteBank& bank, int16_t row);

// Takes the store's messages as the bytes to show: " MCB chain broken!\n" when the walk for the
// driver meets a damaged control block, and a bell when entry 15 would hide every other colour.
using StoreMessages = std::function<void(std::string_view bytes)>;

class PaletteStore {
  public:
    // Without `messages` the store's messages go nowhere.
    explicit PaletteStore(machine::Machine& machine, StoreMessages messages = {})
        : machine_(machine), messages_(std::move(messages)) {}
    PaletteStore(const PaletteStore&) = delete;
    PaletteStore& operator=(const PaletteStore&) = delete;

    // The driver's block by the one search of machine/dos/hue98.h; null when it is not there.
    machine::FarPtr find_resident_palette();

    // Hardware entry `entry & 0xff` takes `color` through ports A8h, AAh, ACh, AEh; nothing else.
    void hw_set_color(int16_t entry, const machine::PaletteEntry& color);
    // Writes the hardware and the driver's block; the only way the screen's colours change.
    void set_palette_entry(int16_t entry, const machine::PaletteEntry& color);
    // Row 0 from the driver's palette, rows 3..16 empty.
    void init_bank();
    // The hardware at the driver's palette and brightness; the block is left as it is.
    void apply_brightness();

    PaletteSet* bank_row(int16_t row);  // null outside 0..16
    // Stores one entry, at the bank's depth, and flags its column in every row in use for
    // redrawing.
    void write_cell(int16_t row, int16_t entry, const BankCell& cell);
    // A row's cells at the bank's depth.
    PaletteSet at_depth(const PaletteSet& row) const;
    // Buffers are rows of 16 entries, whatever number of entries is used.
    void read_block(PaletteSet* buffer, int16_t first_row, int16_t first_entry, int16_t rows,
                    int16_t entries) const;
    void write_block(const PaletteSet* buffer, int16_t first_row, int16_t first_entry, int16_t rows,
                     int16_t entries);

    // Copies of the driver's palette and brightness (a zero palette and 100 without a block).
    machine::Palette16 resident_palette();
    uint8_t resident_brightness();

    PaletteBank bank = initial_bank();
    // The depth of the bank's colours, 4 or 8 bits a level: every cell that holds one is at it.
    uint8_t bits = 4;
    int16_t row_count = bank_rows;  // the main loop sets it from the colour file
    CellFlags cell_redraw{};
    machine::FarPtr resident{};  // null until found

  private:
    uint8_t* resident_bytes();
    void say(std::string_view bytes) const;
    machine::Machine& machine_;
    StoreMessages messages_;
};

// Keeps the span [*coordinate, *coordinate + extent) inside [lower, lower + length]; an extent
// larger than the range leaves the coordinate below the lower bound.
void clamp_range(int16_t* coordinate, int16_t extent, int16_t lower, int16_t length);

}  // namespace kolva
