// The editor as one object: the machine it runs on, the display layer, the window system, and
// every part of the editor's own state. Each part of the editor is a member here.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "kolva/about_window.h"
#include "kolva/bank/history.h"
#include "kolva/bank/palette_files.h"
#include "kolva/bank/palette_store.h"
#include "kolva/doll_info.h"
#include "kolva/edited_files.h"
#include "kolva/editor_state.h"
#include "kolva/files/file_selector.h"
#include "kolva/main_window.h"
#include "kolva/run_warnings.h"
#include "kolva/settings/options.h"
#include "kolva/settings/settings.h"
#include "machine/host/machine.h"
#include "machine/host/state.h"
#include "pc98/display.h"
#include "zet/zet.h"

namespace kolva {

struct App {
    // The bank's messages go to the standard error stream as they are.
    explicit App(machine::Machine& m);
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Reports an error with the program's name in front; returns -1.
    int put_error(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The bank's files, whose failed saves report through put_error; its alerts also go to a
    // box on the desktop.
    PaletteIo palette_io();

    machine::Machine& machine;
    pc98::Display display;
    zet::Zet zet;
    Options options;
    Settings settings;
    PaletteStore palette;
    PaletteFiles palette_files;
    EditorState editor;
    Selection selection;
    History history;
    MainView view;
    machine::FarPtr file_list{};  // the file selector's list, taken and given back by start-up
    FileSelector files{machine, file_list};
    AboutWindow about;
    // The doll on the screen, as the machine's record names it at the start and after every
    // child program.
    std::optional<DollInfo> doll = doll_on_screen(std::as_const(machine).state().screen_shows);
    // Every palette file of the doll, while it is the one under the editor.
    EditedFiles edited;
    // The warnings about the screen given this run, from those its drawer gave on.
    RunWarnings warnings;
    std::string window_title;   // as last given to the machine
    std::string start_failure;  // what ended the start-up, for the desktop's message box
    // Whether the bank's alerts are shown in a box on the desktop as well; the program sets it
    // (machine::desktop_box_wanted) before anything changes its environment.
    bool desktop_boxes = false;
};

// The drawing contexts of the editor's main window.
LabelContext app_labels(App& app);
// What the file selector works with, lent for one call.
FilesContext files_context(App& app);

}  // namespace kolva
