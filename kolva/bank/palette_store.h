// The palette store: the bank of seventeen palettes that the editor shows as a grid, the link to
// the resident palette driver's data block in DOS memory, and the analog palette registers.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "machine/chips/palette.h"
#include "machine/chips/screen.h"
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

// Where a palette file's colours lie in the hardware palette, as the machine's record of the
// screen gives the place: hardware entries first..first + count - 1 hold the file's colours from
// `first_colour` on (a later 16-colour file's colour 0 is never drawn and has no entry).
struct HardwarePlace {
    int16_t first = 0;
    int16_t count = palette_entries;  // 0: the file is not on the screen
    int16_t first_colour = 0;
    // A file of more than 16 colours on the 256-colour screen: bank rows 1..16 hold one palette,
    // 16 colours a row, each row live in its own 16 entries; row 0 shows entries 0..15.
    bool wide = false;

    // The hardware entry of a colour of the file; -1 where the place holds none.
    int16_t entry_of_colour(int colour) const;
    // The hardware entry that the colour of grid cell (row, column) shows in: a narrow file's
    // colour `column`, whatever row is current; a wide file's colour 16 (row - 1) + column, and
    // row 0's entry `column`. -1 for none.
    int16_t entry(int16_t row, int16_t column) const;
    // The grid cell whose colour hardware entry `hardware` shows, for a pixel picked from the
    // picture: a narrow file's colour in `current_row`, a wide file's in the row of its 16. False
    // where the entry holds none of the file's colours.
    bool cell_of(int hardware, int16_t current_row, int16_t& row, int16_t& column) const;
    bool operator==(const HardwarePlace&) const = default;
};

// Row 0 zero, row 1 a grey ramp, row 2 the digital colours, rows 3..16 zero.
PaletteBank initial_bank();
// Row `row` of the bank; null outside 0..16.
const PaletteSet* bank_row(const PaletteBank& bank, int16_t row);

// What the bank holds of one palette file: the editor keeps it aside while it edits another.
struct FileBank {
    PaletteBank bank{};
    uint8_t bits = 4;
    HardwarePlace place;
    uint16_t wide_colours = 0;
    std::vector<PaletteSet> wide;
    int16_t palette_shown = 0;
    std::array<std::optional<machine::PaletteEntry256>, 16> live_read{};
};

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
    // The same on the 256-colour screen: entry 0..255 of the 256-colour palette and of the
    // driver's 256-entry form (its 16-entry palette too, at 4 bits, for entries 0..15).
    void set_palette_entry256(int16_t entry, const machine::PaletteEntry256& color);
    // Row 0 from the driver's palette at the file's place (live_row), rows 3..16 empty.
    void init_bank();
    // The driver's palette at the file's place as a row at the bank's depth: on the 16-colour
    // screen its 16 entries; on the 256-colour screen the entries of the place (a wide file's
    // entries 0..15), empty where the place holds none. The 8-bit entries read go to `read`.
    PaletteSet live_row(std::array<std::optional<machine::PaletteEntry256>, 16>* read = nullptr);
    // The hardware at the driver's palette and brightness; the block is left as it is.
    void apply_brightness();
    // On the 256-colour screen, the colours of the file's place as the grid shows them with
    // `current_row` current: a narrow file's current row; a wide file's rows 1..16, and row 0 in
    // entries 0..15 while it is current. Only entries that differ from what the bank last wrote.
    void show_live256(int16_t current_row);
    // At the end: row 0 back to the hardware and the driver at the file's place, a cell the user
    // left alone as the driver held it; on the 256-colour screen a wide file's rows 1..16, with
    // row 0's cells where the user changed them.
    void write_back_live();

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
    // The driver's 256 entries: its 256-entry form, else the 256-colour palette registers.
    machine::Palette256 resident_palette256();

    // A wide file's palettes: rows 1..16 of the bank show palette `palette_shown`, the live copy of
    // its rows here, which park_shown brings up to date.
    void park_shown();
    // Palette `palette` into rows 1..16 (through write_block, so that every cell is redrawn),
    // after the shown one is parked.
    void show_palette(int16_t palette);
    // Every row of a wide file's palettes, the shown one's from the bank; rows 1..16 of the bank
    // for a narrow file.
    std::vector<PaletteSet> file_rows() const;
    // Rows a palette of a wide file takes: one for every 16 of its colours.
    int16_t rows_per_palette() const;
    // Exchanges what the bank holds of the file it edits with `other`; every cell is then drawn
    // again.
    void exchange_file(FileBank& other);

    PaletteBank bank = initial_bank();
    // The depth of the bank's colours, 4 or 8 bits a level: every cell that holds one is at it.
    uint8_t bits = 4;
    machine::ScreenMode screen = machine::ScreenMode::colours16;  // the screen the bank shows on
    HardwarePlace place;
    uint16_t wide_colours = 0;     // a wide file's colours a palette
    std::vector<PaletteSet> wide;  // a wide file's palettes, rows_per_palette() rows each
    int16_t palette_shown = 0;     // the wide file's palette in rows 1..16
    // The driver's entries that row 0 was taken from, at 8 bits: what the end gives back to the
    // entries whose cell the user left alone.
    std::array<std::optional<machine::PaletteEntry256>, 16> live_read{};
    // What the bank last wrote to each of the 256 entries, so that a refresh writes only what
    // changed; cleared when a program run from the editor may have changed them.
    std::array<std::optional<machine::PaletteEntry256>, 256> hardware_shown{};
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
