// Every palette file of the doll under the editor, in one run: each keeps its own bank, history
// and selection while another is edited, and is read when it is first edited. The file being
// edited lives in the App's bank, files, history and selection, and the colour file's name
// names it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "kolva/bank/history.h"
#include "kolva/bank/palette_files.h"
#include "kolva/bank/palette_store.h"
#include "kolva/editor_state.h"

namespace kolva {

struct App;

struct EditedFile {
    std::string name;   // the name kolva opens it by
    int doll_file = 0;  // its `%` line
    bool loaded = false;
    bool unsaved = false;  // while another file is edited: its bank holds changes the file lacks
    FileBank bank;
    PaletteFiles files;
    History history;
    Selection selection;
};

struct EditedFiles {
    std::vector<EditedFile> files;  // the doll's, each once, in `%` order; none for a lone file
    std::size_t active = 0;
};

// The doll's palette files that can be read, each named once (the first `%` line that names
// it), the colour file the one edited; none when the colour file is no doll's.
void gather_files(App& app);

// The rows the main window needs for every file: the most any of them fills, with row 0.
int16_t rows_for_files(App& app);

// Sets the bank up for the file being edited, reads it and starts its history: at the start,
// and for another file when it is first edited. Says so when the file cannot be read.
void load_edited_file(App& app);

// Tab and Shift+Tab: the next or the previous file. The one left shows its live palette again;
// the next is read the first time.
void switch_file(App& app, int step);

// Runs `work` with each file that has been read as the one edited, the one being edited last.
void for_each_file(App& app, const std::function<void()>& work);

// Saves every file whose bank holds changes, as Ctrl+S and the end do; the result that counts
// the most for the exit status (a refusal, then a failed or a kept-apart save).
SaveResult save_every_file(App& app);

// Whether any file's bank holds changes the file lacks.
bool any_file_changed(App& app);

}  // namespace kolva
