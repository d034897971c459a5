// Loading palette sets into the bank from KCF files and MAG pictures, and saving the colour
// file in the old KCF layout or the KISS/GS layout.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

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
};

struct PaletteFiles {
    bool kcf_kissgs = false;   // layout of the last KCF file loaded, and the one a save writes
    bool kissgs_mode = false;  // the file selector's toggle: the colour file's layout
    // Palettes the last load of the colour file read, at most 16; 16 when it failed.
    int16_t loaded_sets = file_sets;
    ColourFileShape shape;  // the colour file as last loaded, which a save keeps
    std::array<PaletteSet, file_sets> file_rows{};  // bank rows 1..16 as last loaded or saved
};

// Whether bank rows 1..16 differ from what the colour file was last loaded or saved with.
bool colour_file_changed(const PaletteFiles& files, const PaletteBank& bank);

// What a load of a palette file did.
enum class LoadOutcome : int8_t {
    loaded,        // its palettes went into the bank
    rejected,      // a KCF header the reader refuses, or a damaged MAG head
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

// What a save of the colour file did. The file is replaced only when it was saved; either
// failure is reported, and the previous file stays whole.
enum class SaveResult : int8_t {
    saved,
    refused,       // it cannot be created, is refused, or holds no palettes: nothing was written
    write_failed,  // a write fell short
};

// Takes the message of a failed save, without a program name, bell or newline.
using ReportError = std::function<void(const std::string& message)>;

// What loads and saves work on: the machine's files, the bank, what the colour file held, and
// where a failed save reports.
struct PaletteIo {
    machine::Machine& machine;
    PaletteStore& store;
    PaletteFiles& files;
    ReportError report;
};

// From the first bytes of a file (as many as one read of up to 1024 bytes gave).
PaletteFileKind identify_palette_file(const uint8_t* bytes, std::size_t n);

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
// refusal is reported as an open error (with the reason when there is one), or as not
// overwritten for an existing file that holds no palettes; a short write as a write error. A
// file of more than one hard link is written in place, so that all its links keep the new bytes.
SaveResult save_palette_file(const PaletteIo& io, int16_t row, const char* name,
                             int palettes = file_sets);

// Sets from file palette row - 1 on (row 0 takes palette 0) into bank rows from `row`; refused
// without rows or columns, or for a negative row or column. The column only gates the call.
LoadResult load_sets(const PaletteIo& io, const char* name, int16_t row, int16_t column,
                     int16_t rows, int16_t columns);

// The colour file `color_file` into rows 1..16, and back as many palettes as it held
// (palettes_to_save). A KISS/GS file cut short loads with a warning.
LoadResult load_all_sets(const PaletteIo& io, const char* color_file);
SaveResult save_all_sets(const PaletteIo& io, const char* color_file);

// What a run that stopped while saving `color_file` left beside it: its temporary new files are
// removed and a backup of its previous bytes is reported with its path. Only for a caller that
// holds the machine's lock, under which every save runs.
void clear_interrupted_saves(const PaletteIo& io, const char* color_file);

}  // namespace kolva
