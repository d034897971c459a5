// Loading palette sets into the bank from KCF files, MAG and PNG pictures, and saving the colour
// file in the old KCF layout or the KISS/GS layout.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kolva/bank/colour_file.h"
#include "kolva/bank/kcf_palettes.h"
#include "kolva/bank/palette_store.h"
#include "machine/host/machine.h"

namespace kolva {

// What identify_palette_file finds.
enum PaletteFileKind : int16_t {
    not_palette_file = 0,
    kcf_old_file = 1,
    kcf_kissgs_file = 2,
    mag_file = 3,
    png_file = 4,  // a palette source for "Load 1set" alone
};

// A file as kolva last read or wrote it, which tells another program's change from kolva's own.
struct FileOnDisk {
    std::string path;  // the host file, through its symbolic links; empty for none
    // What it held; nullopt when it was there but could not be read.
    std::optional<machine::FileContents> contents;
    bool loaded = false;  // bank rows 1..16 came from these bytes, by a load or a save
    bool kissgs = false;  // in this layout
};

struct PaletteFiles {
    bool kcf_kissgs = false;   // layout of the last KCF file loaded, and the one a save writes
    bool kissgs_mode = false;  // the file selector's toggle: the colour file's layout
    // Palettes the last load of the colour file read, at most 16; 16 when it failed.
    int16_t loaded_sets = file_sets;
    ColourFileShape shape;  // the colour file as last loaded, which a save keeps
    std::array<PaletteSet, file_sets> file_rows{};  // bank rows 1..16 as last loaded or saved
    std::vector<PaletteSet> wide_rows;  // a wide file's palettes as last loaded or saved
    FileOnDisk on_disk;                 // the colour file
    FileOnDisk beside;  // kolva's own colours, saved beside a colour file another program changed
};

// Whether bank rows 1..16 differ from what the colour file was last loaded or saved with; the
// store's version also looks at every palette of a wide file.
bool colour_file_changed(const PaletteFiles& files, const PaletteBank& bank);
bool colour_file_changed(const PaletteFiles& files, const PaletteStore& store);
// Bank rows 1..16, and the palettes of a wide file, become what the colour file holds.
void keep_file_rows(PaletteFiles& files, const PaletteBank& bank);
void keep_file_rows(PaletteFiles& files, const PaletteStore& store);

// The most palettes of a wide file the bank holds; the file's others keep their bytes.
constexpr int wide_palette_limit = 1024;

// What a load of a palette file did.
enum class LoadOutcome : int8_t {
    loaded,        // its palettes went into the bank
    rejected,      // a KCF header the reader refuses, a damaged MAG head, or a PNG refused
    not_palettes,  // an empty file, or one that is no palette file
    not_opened,    // it cannot be opened, or is a FIFO, a device or a socket (never opened then)
    refused,       // no rows or columns to load into, or a negative row or column
};
struct LoadResult {
    LoadOutcome outcome = LoadOutcome::not_opened;
    int palettes = 0;  // whole palettes read, at least 1 when loaded, else 0
    bool loaded() const { return outcome == LoadOutcome::loaded; }
    bool operator==(const LoadResult&) const = default;
};

// What a save of the colour file did. The file is replaced only when it was saved; every
// failure is reported, and the previous file stays whole.
enum class SaveResult : int8_t {
    saved,
    refused,       // it cannot be created, is refused, or holds no palettes: nothing was written
    write_failed,  // a write fell short
    // Another program changed the file since kolva read or wrote it, or a save that stopped left
    // a backup of it: nothing was written over it (colour_file_saves.h keeps the colours beside).
    not_overwritten,
};

// Takes a message without a program name, bell or newline; the reason of a failure, when there
// is one, follows on a line of its own.
using ReportError = std::function<void(const std::string& message)>;

// What loads and saves work on: the machine's files, the bank, what the colour file held, and
// where a failed save reports. `alert` takes what the user must see even far from a terminal
// (the editor shows it in a box on the desktop too); without it, `report` does.
struct PaletteIo {
    machine::Machine& machine;
    PaletteStore& store;
    PaletteFiles& files;
    ReportError report;
    ReportError alert{};
};

// `message`, with `reason` on a line of its own when there is one.
std::string with_reason(const std::string& message, const std::string& reason);

// From the first bytes of a file (as many as one read of up to 1024 bytes gave).
PaletteFileKind identify_palette_file(const uint8_t* bytes, std::size_t n);

// The bits and colours of a KCF file's palettes, from its first bytes; none for a file that is
// missing, special (never opened), or no sound KCF file.
std::optional<kcf::KcfFormat> kcf_file_format(machine::Machine& machine, const char* name);

// The 16-colour palette of a MAG picture, read from the file's first byte into `destination`;
// 1, or 0 when the file ends before the palette is whole (the row is then left as it was).
int read_mag_palette(PaletteSet& destination, std::FILE* file);

// Loads into bank rows from `row`: file palettes first .. first + count - 1 of a KCF file, or
// the palette of a MAG picture (one palette). A FIFO, a device or a socket is never opened, for
// an open of one could wait for ever.
LoadResult load_palette_file(const PaletteIo& io, int16_t row, const char* name, int16_t first,
                             int16_t count);

// Saves `palettes` sets from bank row `row` in the layout of kcf_kissgs, shaped as the colour
// file was loaded (colour_file.h). The file is replaced only when every byte was written. A
// refusal is reported as an open error, or as not overwritten for an existing file that holds no
// palettes; a short write as a write error; both with the reason when there is one. A file of
// more than one hard link is written in place, so that all its links keep the new bytes.
SaveResult save_palette_file(const PaletteIo& io, int16_t row, const char* name,
                             int palettes = file_sets);

// save_palette_file of the bytes `bytes`. With `expected`, the file is written only while it
// holds that (a file that is gone holds nothing to lose) and no backup of a stopped save names
// it; else the result is not_overwritten, unreported, with the reason in `why`.
SaveResult save_file_bytes(const PaletteIo& io, const char* name, const std::vector<uint8_t>& bytes,
                           const machine::FileContents* expected, std::string& why);

// The host file a save of `name` writes (through its symbolic links); empty for none.
std::string save_path(machine::Machine& machine, const char* name);

// Sets from file palette row - 1 on (row 0 takes palette 0) into bank rows from `row`; refused
// without rows or columns, or for a negative row or column. The column only gates the call. A
// source of more than 16 colours (a KCF, a 256-colour MAG picture) gives one palette whole, 16
// colours a row into rows 1 to 16 as far as the grid shows them, whatever `row` is: the palette
// a wide bank shows, else the first. An indexed PNG is a source of its palette's colours; one of
// at most 16 fills only its entries of `row`. A PNG refused (no palette, damaged, too large, or
// the PNG module missing) is reported as a read error with the reason.
LoadResult load_sets(const PaletteIo& io, const char* name, int16_t row, int16_t column,
                     int16_t rows, int16_t columns);

// The colour file `color_file` into rows 1..16; what it held is kept in files.on_disk. A KISS/GS
// file cut short loads with a warning. Its save is colour_file_saves.h's save_all_sets.
LoadResult load_all_sets(const PaletteIo& io, const char* color_file);

// Beside the colour file: a save's new file, and a backup of a hard-linked file written in place.
// Short names of their own, so that they fit beside a colour file of any name length.
inline constexpr char save_temp_prefix[] = ".kolva-save.";
inline constexpr char save_backup_prefix[] = ".kolva-keep.";

}  // namespace kolva
