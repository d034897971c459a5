// The colour file against what lies on the disk. kolva writes it only with a change of the
// user's, and never over another program's work: a file that another program changed since
// kolva read or wrote it is taken into the bank when the user changed nothing, and otherwise
// kept, with kolva's colours saved beside it. What a save that stopped left is put right at start.
//
// A file changed on disk when its bytes differ from what kolva last read or wrote there, or when
// one is there where none was. The bytes decide, as they are what a write would lose: a size or
// a modification time misses a rewrite of the same length within the clock's step, and a new
// inode or time with the same bytes (a copy, a touch) loses nothing. A file that is gone holds
// nothing to lose.
#pragma once

#include <string>

#include "kolva/bank/palette_files.h"

namespace kolva {

// Whether the bank holds a change of the colour file since it was loaded or saved: in rows
// 1..16, or in the layout its save would write.
bool bank_holds_changes(const PaletteFiles& files, const PaletteBank& bank);
// The same for every palette of a wide file, whose layout is always its own.
bool bank_holds_changes(const PaletteFiles& files, const PaletteStore& store);

// Saves rows 1..16 as the colour file `color_file`, as many palettes as it held
// (palettes_to_save). Nothing is written when the bank holds no change of the file it came from:
// the bytes would be the same, and the write could only take the place of another program's.
// A file that another program changed, or that a backup of a stopped save names, is not written
// over (not_overwritten): when the bank holds changes they are saved beside it (beside_name) and
// io.alert names both files.
SaveResult save_all_sets(const PaletteIo& io, const char* color_file);

// The name beside `color_file` that keeps kolva's own colours: ".kolva" before its extension,
// and "-N" after that for the N-th name tried from 2 on (c.kcf: c.kolva.kcf, c.kolva-2.kcf).
std::string beside_name(const std::string& color_file, int n);

enum class OutsideChange {
    none,        // the file holds what kolva read or wrote (or is gone, or no file to read)
    taken,       // another program changed it and the bank held no change: it is loaded again
    kept_apart,  // another program changed it, and so did the user: the bank stays
    unreadable,  // another program changed it into something that does not load: reported
};

// After another program ran: a colour file that it changed is loaded again into rows 1..16 when
// the bank holds no change of its own. A file that no longer loads leaves the bank and the
// record of the file as they were.
OutsideChange take_outside_change(const PaletteIo& io, const char* color_file);

// Puts right at start what runs that stopped while saving `color_file` left beside it: the
// temporary files that nobody holds are removed, and a file written in place is kept, or gets
// its previous bytes back, by its backup (in_place_backup.h); each repair says so in one line.
void clear_interrupted_saves(const PaletteIo& io, const char* color_file);

}  // namespace kolva
