// The file selector window: the current directory's entries in a scrolling list of twelve
// rows, the fields for the colour file, the directory and the picked file, the list options,
// and the buttons that load and save palettes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "kolva/bank/palette_files.h"
#include "kolva/files/file_list.h"
#include "kolva/files/labels.h"
#include "kolva/settings/options.h"
#include "kolva/settings/settings.h"
#include "machine/host/machine.h"
#include "pc98/display.h"
#include "zet/event.h"
#include "zet/zet.h"

namespace kolva {

// The widgets, in the order of the layout table.
enum FilesWidget : int {
    directory_field,
    file_name_field,
    scroll_up_arrow,
    scroll_down_arrow,
    close_button,
    sort_toggle,
    lower_toggle,
    stat_toggle,
    mask_toggle,
    load1_button,
    list_area,
    scroll_track,
    scroll_thumb,
    color_file_field,
    kissgs_toggle,
    loadall_button,
    saveall_button,
    files_widget_count
};

using FilesLayout = std::array<Rect, files_widget_count>;
constexpr FilesLayout initial_files_layout{{{2, 36, 176, 14},
                                            {58, 52, 120, 14},
                                            {114, 68, 12, 14},
                                            {114, 222, 12, 14},
                                            {146, 224, 32, 14},
                                            {140, 112, 38, 14},
                                            {140, 128, 38, 14},
                                            {140, 144, 38, 14},
                                            {140, 160, 38, 14},
                                            {130, 68, 48, 14},
                                            {2, 68, 112, 168},
                                            {114, 82, 12, 140},
                                            {115, 83, 10, 138},
                                            {2, 2, 176, 14},
                                            {130, 18, 48, 14},
                                            {2, 18, 40, 14},
                                            {44, 18, 40, 14}}};

constexpr int16_t list_rows = 12;
constexpr int16_t list_row_height = 14;
constexpr int16_t file_name_size = 14;
constexpr uint16_t files_event_mask =
    zet::ButtonPressMask | zet::ButtonReleaseMask | zet::ExposureMask;
// While the thumb is dragged.
constexpr uint16_t files_drag_mask = files_event_mask | zet::ButtonMotionMask;

// Selector state; it survives closing and reopening the window.
struct FileSelector {
    FileSelector(machine::Machine& m, const machine::FarPtr& block) : listing(m, block) {}

    FileListing listing;
    zet::ZetWindow files_window = 0;
    FilesLayout files_layout = initial_files_layout;  // the thumb's y and height change
    int16_t top_row = 0;
    int16_t selected_row = 0;
    bool list_valid = false;
    int16_t scroll_dir = 0;
    bool up_pressed = false;
    bool down_pressed = false;
    bool load1_busy = false;
    bool loadall_busy = false;
    bool saveall_busy = false;
    int16_t thumb_grab = 0;
    char file_name[file_name_size] = "*Noname*";
    char color_file_edit[path_size] = {};
};

// What the selector works with besides its own state, lent by the editor for each call.
struct FilesContext {
    FileSelector& files;
    zet::Zet& zet;
    pc98::Display& display;
    machine::Machine& machine;
    Settings& settings;
    Options& options;
    PaletteIo palette;           // what the load and save buttons work on
    LabelContext labels;         // the main window's drawing contexts
    zet::ZetWindow main_window;  // drawn again after a load
    int16_t current_row;         // the bank row that Load 1set fills
    // What "Save all" saves besides the colour file: every palette file the editor holds.
    std::function<void()> save_every_file = {};
};

int files_open(const FilesContext& ctx);
void files_close(const FilesContext& ctx);
// 1 when the close button was pressed.
int files_event(const FilesContext& ctx, zet::ZetEvent event);
// The background step: the first reading of the list and held-arrow scrolling; 1 when the
// list scrolled.
int files_idle(const FilesContext& ctx);

void draw_files_labels(const FilesContext& ctx);
void draw_arrows(const FilesContext& ctx);
void draw_list(const FilesContext& ctx);
void draw_file_rows(const FilesContext& ctx);
void draw_scroll_bar(const FilesContext& ctx);
void draw_list_placeholder(const FilesContext& ctx);
void move_thumb(const FilesContext& ctx);

// Thumb height and position from the list length and `top_row`.
void update_thumb(FileSelector& files);
// `top_row` for a thumb dragged with the pointer at `pointer_y`; true when it changed.
bool drag_thumb_to(FileSelector& files, int16_t pointer_y);
void drag_thumb(const FilesContext& ctx, const zet::ZetEvent& event);

// What a list row shows for an entry: its name ("/" after a directory with Stat on) and the
// right-aligned info (its size, or "?" when its status cannot be read). Asks the status once.
struct RowText {
    char name[file_name_size + 1] = {};
    char info[16] = {};
};
RowText file_row_text(const FilesContext& ctx, int16_t entry);

}  // namespace kolva
