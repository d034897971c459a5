/*
 * Lets several palette files of one doll be edited in turn while the App's own members hold the
 * active one. gather_files makes a slot for each file, and switch_file trades the App's palette,
 * history and selection with a slot's, loading a file on its first visit. for_each_file uses the
 * same trade to run work on the loaded files, and saving is built on it. With fewer than two files
 * there are no slots, and the App's members stand alone.
 */
#include "kolva/edited_files.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "kolva/app.h"
#include "kolva/bank/colour_file_saves.h"
#include "kolva/bank_setup.h"

namespace kolva {
namespace {

// The App's file and slot `file` change places.
void exchange(App& app, EditedFile& file) {
    // make_active calls this twice: the first call puts the leaving file into its slot, the second
    // takes the coming file out of its own. The active file's slot therefore does not hold its
    // current data.
    app.palette.exchange_file(file.bank);
    std::swap(app.palette_files, file.files);
    std::swap(app.history, file.history);
    std::swap(app.selection, file.selection);
}

// The file being edited becomes slot `k`; its name, as the file selector's field may have
// changed it, stays with it.
void make_active(App& app, std::size_t k) {
    EditedFiles& edited = app.edited;
    EditedFile& leaving = edited.files[edited.active];
    // color_file is a bare pointer; when it already points at this slot's name there is nothing to
    // copy.
    if (app.options.color_file != leaving.name.c_str()) leaving.name = app.options.color_file;
    // This must come before the exchange, while the App still holds the leaving file.
    // any_file_changed relies on the flag later.
    leaving.unsaved = colour_file_changed(app.palette_files, app.palette);
    exchange(app, leaving);
    edited.active = k;
    EditedFile& coming = edited.files[k];
    exchange(app, coming);
    app.options.color_file = coming.name.c_str();
    // The doll the screen shows now may list the file elsewhere, or not at all.
    if (app.doll)
        app.doll->palette_file = doll_file_of(app.machine, *app.doll, coming.name.c_str());
}

// Orders the results from good to bad, so that save_every_file can report the worst one.
int rank(SaveResult result) {
    switch (result) {
        case SaveResult::saved:
            return 0;
        case SaveResult::write_failed:
        case SaveResult::not_overwritten:
            return 1;
        case SaveResult::refused:
            return 2;
    }
    return 1;
}

}  // namespace

void gather_files(App& app) {
    EditedFiles& edited = app.edited;
    edited = {};
    if (!app.doll || app.doll->palette_files.size() < 2) return;
    std::vector<std::string> paths;
    for (std::size_t k = 0; k < app.doll->palette_files.size(); ++k) {
        const std::string path = doll_file_path(app.machine, *app.doll, int(k));
        std::error_code error;
        // Two `%` lines may lead to one file. Only the first gets a slot, or the same file would
        // be edited in two separate copies.
        const bool twice = std::any_of(paths.begin(), paths.end(), [&](const std::string& p) {
            return std::filesystem::equivalent(p, path, error);
        });
        if (path.empty() || twice) continue;
        paths.push_back(path);
        EditedFile file;
        file.doll_file = int(k);
        file.name = int(k) == app.doll->palette_file ? std::string(app.options.color_file) : path;
        // Taken before the push_back, so the size is the index this file is about to get.
        if (int(k) == app.doll->palette_file) edited.active = edited.files.size();
        edited.files.push_back(std::move(file));
    }
    if (edited.files.size() < 2) {
        edited = {};
        return;
    }
    edited.files[edited.active].loaded = true;
    // Set after the last push_back, because a growing vector moves the names and could leave an
    // earlier pointer behind.
    app.options.color_file = edited.files[edited.active].name.c_str();
}

int16_t rows_for_files(App& app) {
    // Counts the rows the files themselves need; the return adds one for row 0, which
    // load_edited_file does not clear with the file's rows.
    int rows = app.palette_files.loaded_sets;
    for (const EditedFile& file : app.edited.files) {
        if (file.loaded) continue;
        const std::optional<kcf::KcfFormat> format =
            kcf_file_format(app.machine, file.name.c_str());
        if (!format) continue;
        const bool wide = app.palette.screen == machine::ScreenMode::colours256 &&
                          format->colors > palette_entries;
        // Rounded up to whole rows: at 16 entries a row, 100 colours would give (100 + 15) / 16 =
        // 7 rows.
        const int per_palette =
            (std::min<int>(format->colors, 256) + palette_entries - 1) / palette_entries;
        rows = std::max(rows, wide ? per_palette : std::min<int>(format->palettes, file_sets));
    }
    // Never more rows than the bank holds, whatever a file claimed.
    return int16_t(std::min<int>(rows + 1, bank_rows));
}

void load_edited_file(App& app) {
    PaletteStore& store = app.palette;
    set_up_bank(app);
    // Beside other files a file's rows are only its own: rows past its palettes hold nothing.
    if (!app.edited.files.empty())
        for (std::size_t row = 1; row < bank_rows; ++row) store.bank[row].fill(empty_cell);
    store.init_bank();
    if (!load_all_sets(app.palette_io(), app.options.color_file).loaded())
        app.put_error("``%s'' read error!", app.options.color_file);
    // Set after a read error too, so switch_file does not set the file up a second time.
    if (!app.edited.files.empty()) app.edited.files[app.edited.active].loaded = true;
}

void switch_file(App& app, int step) {
    EditedFiles& edited = app.edited;
    const std::size_t n = edited.files.size();
    if (n < 2) return;
    // This works on the leaving file's bank, so it must run before make_active compares that bank
    // and trades it away.
    app.palette.write_back_live();
    // The remainder of a negative step is negative, so n is added to it. With 3 files, file 0
    // active and step -1 this is (0 + 3 + 2) % 3 = 2, the last file.
    const std::size_t next = (edited.active + n + std::size_t(step % int(n) + int(n))) % n;
    const bool first_time = !edited.files[next].loaded;
    make_active(app, next);
    if (first_time) {
        load_edited_file(app);
        // The history starts after the load, so its first state is the bank as loaded.
        app.history.undo_enabled = history_start(app.history, app.machine, app.palette.bank,
                                                 app.palette.palette_shown) == 0;
    }
    app.view.full_redraw = true;
    zet::ZetExposeArea(app.zet, app.editor.main_window, 0, 0, 0, 0, 0);
    if (app.files.files_window != 0)
        zet::ZetExposeArea(app.zet, app.files.files_window, 0, 0, 0, 0, 0);
}

// The active file comes last, which leaves the App as it was: with three loaded files and file 1
// active the order is 0, 2, 1. Files not yet loaded are skipped, and without slots the work runs
// once on the App's own file.
void for_each_file(App& app, const std::function<void()>& work) {
    EditedFiles& edited = app.edited;
    const std::size_t active = edited.active;
    for (std::size_t k = 0; k < edited.files.size(); ++k) {
        if (k == active || !edited.files[k].loaded) continue;
        make_active(app, k);
        work();
    }
    if (edited.active != active) make_active(app, active);
    work();
}

SaveResult save_every_file(App& app) {
    SaveResult worst = SaveResult::saved;
    for_each_file(app, [&] {
        const SaveResult result = save_all_sets(app.palette_io(), app.options.color_file);
        // Of equal ranks the first result stays: saved, write_failed, not_overwritten gives
        // write_failed.
        if (rank(result) > rank(worst)) worst = result;
    });
    return worst;
}

bool any_file_changed(App& app) {
    if (colour_file_changed(app.palette_files, app.palette)) return true;
    const EditedFiles& edited = app.edited;
    // The active slot's flag dates from the last time it was left, so that file is compared afresh
    // above and skipped here.
    for (std::size_t k = 0; k < edited.files.size(); ++k)
        if (k != edited.active && edited.files[k].unsaved) return true;
    return false;
}

}  // namespace kolva
