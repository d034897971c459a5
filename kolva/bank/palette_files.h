// Loading palette sets into the bank from KCF files and MAG pictures, and saving the colour
// file in the old KCF layout or the KISS/GS layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "kcf/palettes.h"
#include "kolva/bank/colour_file.h"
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
    int16_t loaded_sets = 16;
    ColourFileShape shape;  // the colour file as last loaded, which a save keeps
    // The bank as the colour file was last loaded or saved, for telling unsaved changes.
    PaletteBank stored = initial_bank();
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
// the palette of a MAG picture. Returns the number of records read (above 0 is success), 0 for
// a rejected KCF header or a damaged MAG head, -1 for an empty file or one that is not a palette
// file, -2 when it cannot be opened.
int load_palette_file(const PaletteIo& io, int16_t row, const char* name, int16_t first,
                      int16_t count);

// Saves `palettes` sets from bank row `row` in the layout of kcf_kissgs, shaped as the colour
// file was loaded (colour_file.h). The file is replaced only when every byte was written: 0, or
// -1 when it cannot be created (reported as an open error) or is an existing file that holds
// no palettes (reported as not overwritten), 1 when a write fell short (reported as a write
// error; the previous file stays whole).
int save_palette_file(const PaletteIo& io, int16_t row, const char* name,
                      int16_t palettes = file_sets);

// Sets from file palette row - 1 on (row 0 takes palette 0) into bank rows from `row`;
// 0 when refused (no rows or columns, or a negative row or column).
int load_sets(const PaletteIo& io, const char* name, int16_t row, int16_t column, int16_t rows,
              int16_t columns);
// `rows` sets from `row`; 0 when refused (no rows or columns).
int save_sets(const PaletteIo& io, const char* name, int16_t row, int16_t column, int16_t rows,
              int16_t columns);

// The colour file `color_file` into rows 1..16, and back as many palettes as it held
// (palettes_to_save); each keeps the bank as `stored` when it succeeds.
int load_all_sets(const PaletteIo& io, const char* color_file);
int save_all_sets(const PaletteIo& io, const char* color_file);

}  // namespace kolva
