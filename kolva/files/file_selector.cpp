#include "kolva/files/file_selector.h"

#include <cstring>

#include "kolva/app.h"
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
void run_load(App& app, bool FileSelector::*busy, int result_of_load(App&)) {
    FileSelector& f = app.files;
    f.*busy = true;
    draw_files_labels(app);
    if (result_of_load(app) <= 0) zet::ZetBell(app.zet);
    zet::ZetExposeArea(app.zet, app.editor.main_window, 0, 0, 0, 0, 1);
    f.*busy = false;
    zet::ZetExposeArea(app.zet, f.files_window, 0, 0, 0, 0, 1);
}

int load_one_set(App& app) {
    char path[path_size];
    if (!entry_path(app.files.listing, path, sizeof path, app.files.file_name)) return 0;
    return load_sets(app, path, app.editor.current_cell.row, 0, 1, 16);
}

// The colour file field edits the field's own copy of the name. A name that is wider than the
// field, or longer than the copy, is shown shortened; accepting it unchanged keeps the full
// name instead of the shortened one.
void edit_color_file(App& app) {
    FileSelector& f = app.files;
    const Rect& field = f.files_layout[color_file_field];
    char edited[path_size] = {};
    std::strncpy(edited, app.options.color_file, sizeof edited - 1);
    fit_text(app.display, edited, int16_t(field.width - 2));
    char shown[path_size];
    std::strcpy(shown, edited);
    if (!accepted(edit_field(app.zet, f.files_window, field, edited, sizeof edited))) return;
    if (app.options.color_file != f.color_file_edit && std::strcmp(edited, shown) == 0) return;
    std::strcpy(f.color_file_edit, edited);
    app.options.color_file = f.color_file_edit;
}

// A click into the list: selects the entry under the pointer and enters it when it is a
// directory; a file becomes the picked name. True when the list must be read again.
bool click_list(App& app, int16_t pointer_y) {
    FileSelector& f = app.files;
    int16_t row = int16_t(f.top_row + (pointer_y - f.files_layout[list_area].y) / list_row_height);
    if (row < f.listing.file_count) f.selected_row = row;
    draw_list(app);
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
    draw_files_labels(app);
    return false;
}

int files_press(App& app, const zet::ZetEvent& event) {
    FileSelector& f = app.files;
    Settings& s = app.settings;
    const FilesLayout& layout = f.files_layout;
    int16_t old_top = f.top_row;
    int16_t old_selected = f.selected_row;
    bool rescan = false, labels = false, rows = false;
    auto hit = [&](FilesWidget widget) { return point_in_rect(event, layout[widget]) != 0; };

    if (hit(close_button)) return 1;
    if (hit(scroll_down_arrow)) {
        f.scroll_dir = 1;
        f.down_pressed = true;
        draw_arrows(app);
    } else if (hit(scroll_up_arrow)) {
        f.scroll_dir = -1;
        f.up_pressed = true;
        draw_arrows(app);
    } else if (hit(scroll_thumb)) {
        f.thumb_grab = int16_t(event.y() - layout[scroll_thumb].y);
        zet::ZetSetEventMask(app.zet, f.files_window, files_drag_mask);
    } else if (hit(directory_field)) {
        char buffer[path_size];
        std::strcpy(buffer, f.listing.current_dir);
        if (s.files_lower) lower_name(buffer);
        int key =
            edit_field(app.zet, f.files_window, layout[directory_field], buffer, sizeof buffer);
        if (accepted(key) && set_directory(f.listing, buffer) == 0) rescan = true;
        labels = true;
    } else if (hit(sort_toggle)) {
        s.files_sort = !s.files_sort;
        rescan = true;
    } else if (hit(lower_toggle)) {
        s.files_lower = !s.files_lower;
        labels = rows = true;
    } else if (hit(stat_toggle)) {
        s.files_stat = !s.files_stat;
        labels = rows = true;
    } else if (hit(mask_toggle)) {
        s.files_mask = !s.files_mask;
        rescan = true;
    } else if (hit(load1_button)) {
        run_load(app, &FileSelector::load1_busy, load_one_set);
    } else if (hit(kissgs_toggle)) {
        app.palette_files.kissgs_mode = !app.palette_files.kissgs_mode;
        labels = true;
    } else if (hit(loadall_button)) {
        run_load(app, &FileSelector::loadall_busy, load_all_sets);
    } else if (hit(saveall_button)) {
        f.saveall_busy = true;
        draw_files_labels(app);
        save_all_sets(app);
        f.saveall_busy = false;
        labels = true;
    } else if (hit(color_file_field)) {
        edit_color_file(app);
        labels = true;
    } else if (hit(file_name_field)) {
        edit_field(app.zet, f.files_window, layout[file_name_field], f.file_name, file_name_limit);
        labels = true;
    } else if (hit(list_area) && f.listing.file_count > 0) {
        rescan = click_list(app, event.y());
    }

    if (rescan || labels) draw_files_labels(app);
    if (rescan) {
        f.list_valid = false;
        draw_list_placeholder(app);
        rescan_files(f.listing, s.files_mask, s.files_sort);
        f.list_valid = true;
        f.selected_row = 0;
        f.top_row = 0;
        update_thumb(f);
        rows = true;
    }
    if (rows || f.top_row != old_top || f.selected_row != old_selected) draw_list(app);
    return 0;
}

}  // namespace

int files_open(App& app) {
    FileSelector& f = app.files;
    if (f.listing.current_dir[0] == '\0') {
        // A working directory too long for the buffer is refused; the drive alone then stands
        // for it, so the list still shows the working directory.
        char cwd[path_size];
        if (!app.machine.getcwd(cwd, sizeof cwd) || set_directory(f.listing, cwd) != 0)
            set_directory(f.listing, "A:");
    }
    const ScreenPos& pos = app.settings.files_pos;
    zet::ZetWindow w =
        zet::ZetOpenWindow(app.zet, 0, pos.x, pos.y, files_width, files_height, 1, 0, 15);
    if (w <= 0) return -1;  // stays closed
    f.files_window = w;
    zet::ZetSetEventMask(app.zet, w, files_event_mask);
    zet::ZetQueueExpose(app.zet, w);
    return 0;
}

void files_close(App& app) {
    zet::ZetCloseWindow(app.zet, app.files.files_window);
    app.files.files_window = 0;
}

int files_event(App& app, zet::ZetEvent event) {
    FileSelector& f = app.files;
    switch (event.type) {
        case zet::ButtonPress:
            if (event.detail() == 1) return files_press(app, event);
            return 0;
        case zet::ButtonRelease:
            if (event.detail() != 1) return 0;
            if (f.scroll_dir != 0) {
                f.scroll_dir = 0;
                f.up_pressed = f.down_pressed = false;
                draw_arrows(app);
            }
            zet::ZetSetEventMask(app.zet, f.files_window, files_event_mask);
            return 0;
        case zet::MotionNotify:
            drag_thumb(app, event);
            return 0;
        case zet::Expose:
            draw_files_labels(app);
            draw_list(app);
            return 0;
        case zet::ConfigureNotify:
            app.settings.files_pos = {event.screen_x(), event.screen_y()};
            return 0;
        default:
            return 0;
    }
}

int files_idle(App& app) {
    FileSelector& f = app.files;
    if (f.files_window == 0) return 0;
    int16_t old_top = f.top_row;
    if (!f.list_valid) {
        rescan_files(f.listing, app.settings.files_mask, app.settings.files_sort);
        f.top_row = 0;
        f.list_valid = true;
        update_thumb(f);
        draw_list(app);
    }
    if (f.scroll_dir < 0) f.top_row = int16_t(f.top_row - 1);
    if (f.scroll_dir > 0) {
        f.top_row = int16_t(f.top_row + 1);
        if (f.top_row + list_rows > f.listing.file_count)
            f.top_row = int16_t(f.listing.file_count - list_rows);
    }
    if (f.top_row < 0) f.top_row = 0;
    if (f.top_row == old_top) return 0;
    draw_file_rows(app);
    move_thumb(app);
    return 1;
}

}  // namespace kolva
