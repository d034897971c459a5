#include "kolva/files/file_selector.h"

#include <cstring>
#include <utility>

#include "kolva/bank/colour_file_saves.h"
#include "kolva/files/paths.h"
#include "kolva/files/text_field.h"
#include "kolva/settings/settings.h"

namespace kolva {
namespace {

constexpr std::size_t file_name_limit = file_name_size;

bool accepted(int key) {
    return key == 10 || key == 13;
}

// Sets the busy flag so that the button shows pressed while the load runs, then redraws the
// main window and the selector above it.
void run_load(const FilesContext& ctx, bool FileSelector::*busy,
              LoadResult result_of_load(const FilesContext&)) {
    FileSelector& f = ctx.files;
    f.*busy = true;
    draw_files_labels(ctx);
    if (!result_of_load(ctx).loaded()) zet::ZetBell(ctx.zet);
    zet::ZetExposeArea(ctx.zet, ctx.main_window, 0, 0, 0, 0, 1);
    f.*busy = false;
    zet::ZetExposeArea(ctx.zet, f.files_window, 0, 0, 0, 0, 1);
}

LoadResult load_one_set(const FilesContext& ctx) {
    char path[path_size];
    // A path too long to name cannot be opened.
    if (!entry_path(ctx.files.listing, path, sizeof path, ctx.files.file_name))
        return {LoadOutcome::not_opened};
    return load_sets(ctx.palette, path, ctx.current_row, 0, 1, palette_entries);
}

LoadResult load_colour_file(const FilesContext& ctx) {
    return load_all_sets(ctx.palette, ctx.options.color_file);
}

// The colour file field edits the field's own copy of the name. A name that is wider than the
// field, or longer than the copy, is shown shortened; accepting it unchanged keeps the full
// name instead of the shortened one.
void edit_color_file(const FilesContext& ctx) {
    FileSelector& f = ctx.files;
    const Rect& field = f.files_layout[color_file_field];
    char edited[path_size] = {};
    std::strncpy(edited, ctx.options.color_file, sizeof edited - 1);
    fit_text(ctx.display, edited, int16_t(field.width - 2));
    char shown[path_size];
    std::strcpy(shown, edited);
    if (!accepted(edit_field(ctx.zet, f.files_window, field, edited, sizeof edited))) return;
    if (ctx.options.color_file != f.color_file_edit && std::strcmp(edited, shown) == 0) return;
    std::strcpy(f.color_file_edit, edited);
    ctx.options.color_file = f.color_file_edit;
}

// A click into the list: selects the entry under the pointer and enters it when it is a
// directory; a file becomes the picked name. True when the list must be read again.
bool click_list(const FilesContext& ctx, int16_t pointer_y) {
    FileSelector& f = ctx.files;
    int16_t row = int16_t(f.top_row + (pointer_y - f.files_layout[list_area].y) / list_row_height);
    if (row < f.listing.file_count) f.selected_row = row;
    draw_list(ctx);
    const char* name = f.listing.file_list()[f.selected_row].name;
    if (std::strcmp(name, "..") == 0) {
        go_up(f.listing);
        return true;
    }
    if (std::strcmp(name, ".") == 0) return true;
    char path[path_size];
    if (entry_path(f.listing, path, sizeof path, name) && set_directory(f.listing, path) == 0)
        return true;
    std::strncpy(f.file_name, name, sizeof f.file_name - 1);
    f.file_name[sizeof f.file_name - 1] = '\0';
    draw_files_labels(ctx);
    return false;
}

// What is left to do after a press.
struct AfterPress {
    bool close = false;   // the window is to close
    bool rescan = false;  // the directory is read again
    bool labels = false;  // the fields and buttons are drawn again
    bool rows = false;    // the list is drawn again
};

using PressHandler = AfterPress (*)(const FilesContext&, const zet::ZetEvent&);

AfterPress press_close(const FilesContext&, const zet::ZetEvent&) {
    return {.close = true};
}

template <int16_t direction, bool FileSelector::*pressed>
AfterPress press_arrow(const FilesContext& ctx, const zet::ZetEvent&) {
    ctx.files.scroll_dir = direction;
    ctx.files.*pressed = true;
    draw_arrows(ctx);
    return {};
}

AfterPress press_thumb(const FilesContext& ctx, const zet::ZetEvent& event) {
    FileSelector& f = ctx.files;
    f.thumb_grab = int16_t(event.y() - f.files_layout[scroll_thumb].y);
    zet::ZetSetEventMask(ctx.zet, f.files_window, files_drag_mask);
    return {};
}

AfterPress press_directory(const FilesContext& ctx, const zet::ZetEvent&) {
    FileSelector& f = ctx.files;
    char buffer[path_size];
    std::strcpy(buffer, f.listing.current_dir);
    if (ctx.settings.files_lower) lower_name(buffer);
    int key =
        edit_field(ctx.zet, f.files_window, f.files_layout[directory_field], buffer, sizeof buffer);
    return {.rescan = accepted(key) && set_directory(f.listing, buffer) == 0, .labels = true};
}

// A list option: Sort and Mask change what the list holds, Lower and Stat how it shows.
template <uint8_t Settings::*option, AfterPress after>
AfterPress press_toggle(const FilesContext& ctx, const zet::ZetEvent&) {
    ctx.settings.*option = !(ctx.settings.*option);
    return after;
}
constexpr AfterPress read_again{.rescan = true};
constexpr AfterPress show_again{.labels = true, .rows = true};

template <bool FileSelector::*busy, LoadResult result_of_load(const FilesContext&)>
AfterPress press_load(const FilesContext& ctx, const zet::ZetEvent&) {
    run_load(ctx, busy, result_of_load);
    return {};
}

AfterPress press_kissgs(const FilesContext& ctx, const zet::ZetEvent&) {
    ctx.palette.files.kissgs_mode = !ctx.palette.files.kissgs_mode;
    return {.labels = true};
}

AfterPress press_save_all(const FilesContext& ctx, const zet::ZetEvent&) {
    FileSelector& f = ctx.files;
    f.saveall_busy = true;
    draw_files_labels(ctx);
    if (ctx.save_every_file)
        ctx.save_every_file();
    else
        save_all_sets(ctx.palette, ctx.options.color_file);
    f.saveall_busy = false;
    return {.labels = true};
}

AfterPress press_color_file(const FilesContext& ctx, const zet::ZetEvent&) {
    edit_color_file(ctx);
    return {.labels = true};
}

AfterPress press_file_name(const FilesContext& ctx, const zet::ZetEvent&) {
    FileSelector& f = ctx.files;
    edit_field(ctx.zet, f.files_window, f.files_layout[file_name_field], f.file_name,
               file_name_limit);
    return {.labels = true};
}

AfterPress press_list(const FilesContext& ctx, const zet::ZetEvent& event) {
    if (ctx.files.listing.file_count <= 0) return {};
    return {.rescan = click_list(ctx, event.y())};
}

// The first widget in this order that the pointer is in takes the press; the scroll track
// outside the thumb takes none.
constexpr std::pair<FilesWidget, PressHandler> press_handlers[] = {
    {close_button, press_close},
    {scroll_down_arrow, press_arrow<1, &FileSelector::down_pressed>},
    {scroll_up_arrow, press_arrow<-1, &FileSelector::up_pressed>},
    {scroll_thumb, press_thumb},
    {directory_field, press_directory},
    {sort_toggle, press_toggle<&Settings::files_sort, read_again>},
    {lower_toggle, press_toggle<&Settings::files_lower, show_again>},
    {stat_toggle, press_toggle<&Settings::files_stat, show_again>},
    {mask_toggle, press_toggle<&Settings::files_mask, read_again>},
    {load1_button, press_load<&FileSelector::load1_busy, load_one_set>},
    {kissgs_toggle, press_kissgs},
    {loadall_button, press_load<&FileSelector::loadall_busy, load_colour_file>},
    {saveall_button, press_save_all},
    {color_file_field, press_color_file},
    {file_name_field, press_file_name},
    {list_area, press_list},
};

int files_press(const FilesContext& ctx, const zet::ZetEvent& event) {
    FileSelector& f = ctx.files;
    const Settings& s = ctx.settings;
    const int16_t old_top = f.top_row;
    const int16_t old_selected = f.selected_row;
    AfterPress after;
    for (const auto& [widget, handler] : press_handlers) {
        if (point_in_rect(event, f.files_layout[widget]) != 0) {
            after = handler(ctx, event);
            break;
        }
    }
    if (after.close) return 1;

    if (after.rescan || after.labels) draw_files_labels(ctx);
    if (after.rescan) {
        f.list_valid = false;
        draw_list_placeholder(ctx);
        rescan_files(f.listing, s.files_mask, s.files_sort);
        f.list_valid = true;
        f.selected_row = 0;
        f.top_row = 0;
        update_thumb(f);
        after.rows = true;
    }
    if (after.rows || f.top_row != old_top || f.selected_row != old_selected) draw_list(ctx);
    return 0;
}

}  // namespace

int files_open(const FilesContext& ctx) {
    FileSelector& f = ctx.files;
    if (f.listing.current_dir[0] == '\0') {
        // A working directory too long for the buffer is refused; the drive alone then stands
        // for it, so the list still shows the working directory.
        char cwd[path_size];
        if (!ctx.machine.getcwd(cwd, sizeof cwd) || set_directory(f.listing, cwd) != 0)
            set_directory(f.listing, "A:");
    }
    const ScreenPos& pos = ctx.settings.files_pos;
    zet::ZetWindow w =
        zet::ZetOpenWindow(ctx.zet, 0, pos.x, pos.y, files_width, files_height, 1, 0, 15);
    if (w <= 0) return -1;  // stays closed
    f.files_window = w;
    zet::ZetSetEventMask(ctx.zet, w, files_event_mask);
    zet::ZetQueueExpose(ctx.zet, w);
    return 0;
}

void files_close(const FilesContext& ctx) {
    zet::ZetCloseWindow(ctx.zet, ctx.files.files_window);
    ctx.files.files_window = 0;
}

int files_event(const FilesContext& ctx, zet::ZetEvent event) {
    FileSelector& f = ctx.files;
    switch (event.type) {
        case zet::ButtonPress:
            if (event.detail() == 1) return files_press(ctx, event);
            return 0;
        case zet::ButtonRelease:
            if (event.detail() != 1) return 0;
            if (f.scroll_dir != 0) {
                f.scroll_dir = 0;
                f.up_pressed = f.down_pressed = false;
                draw_arrows(ctx);
            }
            zet::ZetSetEventMask(ctx.zet, f.files_window, files_event_mask);
            return 0;
        case zet::MotionNotify:
            drag_thumb(ctx, event);
            return 0;
        case zet::Expose:
            draw_files_labels(ctx);
            draw_list(ctx);
            return 0;
        case zet::ConfigureNotify:
            ctx.settings.files_pos = {event.screen_x(), event.screen_y()};
            return 0;
        default:
            return 0;
    }
}

int files_idle(const FilesContext& ctx) {
    FileSelector& f = ctx.files;
    if (f.files_window == 0) return 0;
    int16_t old_top = f.top_row;
    if (!f.list_valid) {
        rescan_files(f.listing, ctx.settings.files_mask, ctx.settings.files_sort);
        f.top_row = 0;
        f.list_valid = true;
        update_thumb(f);
        draw_list(ctx);
    }
    if (f.scroll_dir < 0) f.top_row = int16_t(f.top_row - 1);
    if (f.scroll_dir > 0) {
        f.top_row = int16_t(f.top_row + 1);
        if (f.top_row + list_rows > f.listing.file_count)
            f.top_row = int16_t(f.listing.file_count - list_rows);
    }
    if (f.top_row < 0) f.top_row = 0;
    if (f.top_row == old_top) return 0;
    draw_file_rows(ctx);
    move_thumb(ctx);
    return 1;
}

}  // namespace kolva
