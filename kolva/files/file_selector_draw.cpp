// Drawing of the file selector and the geometry of its scroll bar.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "kolva/files/file_selector.h"
#include "kolva/files/paths.h"

namespace kolva {
namespace {

constexpr int16_t disk_icon = 13;
// The layout table puts the track at y 82 with height 140, so inside its one-pixel frame the thumb
// may cover y 83 to 220. These are fixed window coordinates and must follow when the track is
// moved there.
constexpr int16_t track_inner_y = 83;  // first row inside the track
constexpr int16_t track_inner_height = 138;
// Takes effect from 166 entries on, where 138 * 12 / 166 gives 9; without it the thumb of a very
// long list would shrink to nothing.
constexpr int16_t min_thumb_height = 10;

// Works on a copy, because lower_name and fit_text change the text in place and the name or path
// behind the field must stay whole.
void draw_field(const FilesContext& ctx, FilesWidget widget, const char* text, bool lower) {
    const Rect& r = ctx.files.files_layout[widget];
    char buffer[path_size] = {};
    // string_view::copy writes no terminating zero; the last byte is left out so that the zero
    // from the initialiser ends the text, and a longer text is cut.
    std::string_view(text).copy(buffer, sizeof buffer - 1);
    // The case changes first, so that fit_text measures the letters that are really drawn.
    if (lower) lower_name(buffer);
    fit_text(ctx.display, buffer, int16_t(r.width - 2));
    text_button(ctx.labels, ctx.files.files_window, r, buffer, false);
}

}  // namespace

void draw_files_labels(const FilesContext& ctx) {
    FileSelector& f = ctx.files;
    const Settings& s = ctx.settings;
    const LabelContext& c = ctx.labels;
    const FilesLayout& layout = f.files_layout;
    ctx.display.draw_begin();
    draw_field(ctx, directory_field, f.listing.current_dir, s.files_lower);
    draw_field(ctx, file_name_field, f.file_name, s.files_lower);
    text_button(c, f.files_window, layout[close_button], "Close", false);
    text_button(c, f.files_window, layout[sort_toggle], "Sort", s.files_sort);
    text_button(c, f.files_window, layout[lower_toggle], "Lower", s.files_lower);
    text_button(c, f.files_window, layout[stat_toggle], "Stat", s.files_stat);
    text_button(c, f.files_window, layout[mask_toggle], "Mask", s.files_mask);
    text_button(c, f.files_window, layout[load1_button], "Load 1set", f.load1_busy);
    // Keeps its own case whatever the Lower toggle says, unlike the two fields above.
    draw_field(ctx, color_file_field, ctx.options.color_file, false);
    text_button(c, f.files_window, layout[kissgs_toggle], "KISS/GS", ctx.palette.files.kissgs_mode);
    text_button(c, f.files_window, layout[loadall_button], "Load all", f.loadall_busy);
    text_button(c, f.files_window, layout[saveall_button], "Save all", f.saveall_busy);
    ctx.display.draw_end();
    // draw_arrows brings its own draw_begin and draw_end, so it runs after this pair is closed.
    draw_arrows(ctx);
}

void draw_arrows(const FilesContext& ctx) {
    FileSelector& f = ctx.files;
    const LabelContext& c = ctx.labels;
    ctx.display.draw_begin();
    text_button(c, f.files_window, f.files_layout[scroll_up_arrow], " ^", f.up_pressed);
    text_button(c, f.files_window, f.files_layout[scroll_down_arrow], " v", f.down_pressed);
    ctx.display.draw_end();
}

void draw_list(const FilesContext& ctx) {
    draw_file_rows(ctx);
    draw_scroll_bar(ctx);
}

// The index must name an existing entry, as it goes into the list unchecked; draw_file_rows tests
// it against file_count first.
RowText file_row_text(const FilesContext& ctx, int16_t index) {
    FileSelector& f = ctx.files;
    RowText text;
    FileEntry& entry = f.listing.file_list()[index];
    std::memcpy(text.name, entry.name, sizeof entry.name - 1);
    if (ctx.settings.files_stat) {
        // The question mark stands until a valid status replaces it.
        std::strcpy(text.info, "?");
        if (entry.stat_state == stat_not_asked) stat_entry(f.listing, entry, entry.name);
        if (entry.stat_state == stat_valid) {
            std::snprintf(text.info, sizeof text.info, "%lu",
                          static_cast<unsigned long>(entry.size));
            if (entry.mode & mode_directory) std::strcat(text.name, "/");
        }
    }
    // Changes only the row's text; the entry keeps the case it was read with, which stat_entry
    // needs to be given above.
    if (ctx.settings.files_lower) lower_name(text.name);
    return text;
}

void draw_file_rows(const FilesContext& ctx) {
    FileSelector& f = ctx.files;
    if (!f.list_valid) {
        draw_list_placeholder(ctx);
        return;
    }
    const LabelContext& c = ctx.labels;
    const Rect& area = f.files_layout[list_area];
    ctx.display.draw_begin();
    for (int16_t i = 0; i < list_rows; ++i) {
        int16_t y = int16_t(area.y + list_row_height * i);
        int16_t entry = int16_t(f.top_row + i);
        RowText text;
        // Rows past the end keep an empty text but are still filled, which wipes what stood there.
        // With 20 entries and top_row 10, rows 0 to 9 show entries 10 to 19 and the last two are
        // blank.
        if (i < f.listing.file_count - f.top_row) text = file_row_text(ctx, entry);
        // selected_row counts entries, not window rows, so the highlight moves with its entry when
        // the list scrolls.
        zet::ZetFillBox(ctx.zet, f.files_window, entry == f.selected_row ? c.face2_gc : c.face_gc,
                        area.x, y, area.width, list_row_height);
        shadow_text(c, f.files_window, area.x, y, text.name, false);
        // The one pixel taken off leaves room for the shadow: a 24-pixel text in the area at x 2,
        // 112 wide, starts at 89 and its shadow ends on 113, the area's last column.
        int16_t info_x =
            int16_t(area.x + area.width - 1 - ctx.display.text_width(pc98::text_font, text.info));
        shadow_text(c, f.files_window, info_x, y, text.info, false);
    }
    ctx.display.draw_end();
}

void draw_list_placeholder(const FilesContext& ctx) {
    FileSelector& f = ctx.files;
    const LabelContext& c = ctx.labels;
    const Rect& area = f.files_layout[list_area];
    ctx.display.draw_begin();
    zet::ZetFillBox(ctx.zet, f.files_window, c.face_gc, area.x, area.y, area.width, area.height);
    int16_t wx = 0, wy = 0;
    // The box above is relative to the window, but the icon is drawn on the screen, so the
    // window's position is added. The icon comes after the fill, which would cover it.
    zet::ZetGetGeometry(ctx.zet, f.files_window, &wx, &wy, nullptr, nullptr);
    ctx.display.draw_icon_shadowed(
        int16_t(wx + area.x + (area.width - ctx.display.icon_width(disk_icon)) / 2),
        int16_t(wy + area.y + (area.height - ctx.display.icon_height(disk_icon)) / 2), disk_icon);
    ctx.display.draw_end();
}

void draw_scroll_bar(const FilesContext& ctx) {
    FileSelector& f = ctx.files;
    const LabelContext& c = ctx.labels;
    ctx.display.draw_begin();
    // The track goes first because its fill would cover the thumb. Drawn pressed, it gets the
    // face2_gc colour that move_thumb uses to erase.
    text_button(c, f.files_window, f.files_layout[scroll_track], "", true);
    text_button(c, f.files_window, f.files_layout[scroll_thumb], "", false);
    ctx.display.draw_end();
}

void move_thumb(const FilesContext& ctx) {
    FileSelector& f = ctx.files;
    const LabelContext& c = ctx.labels;
    // A copy, not a reference: update_thumb overwrites y and height, and the old box is still
    // needed for erasing.
    Rect old = f.files_layout[scroll_thumb];
    update_thumb(f);
    ctx.display.draw_begin();
    zet::ZetFillBox(ctx.zet, f.files_window, c.face2_gc, old.x, old.y, old.width, old.height);
    text_button(c, f.files_window, f.files_layout[scroll_thumb], "", false);
    ctx.display.draw_end();
}

void update_thumb(FileSelector& f) {
    // Counting at least twelve entries keeps an empty list from dividing by zero and makes the
    // thumb of a short list fill the track.
    int32_t n = std::max<int32_t>(f.listing.file_count, list_rows);
    int32_t height = std::max<int32_t>(track_inner_height * list_rows / n, min_thumb_height);
    int32_t y = track_inner_y;
    // With 24 entries the height is 69, and top_row 6 gives 83 + 69 * 6 / 12 = 117. The last
    // top_row, 12, gives 152, so the thumb ends exactly at the track's inner end. A top_row beyond
    // n - 12 would push it out.
    if (n > list_rows) y += (track_inner_height - height) * f.top_row / (n - list_rows);
    Rect& thumb = f.files_layout[scroll_thumb];
    thumb.y = int16_t(y);
    thumb.height = int16_t(height);
}

bool drag_thumb_to(FileSelector& f, int16_t pointer_y) {
    int32_t n = std::max<int32_t>(f.listing.file_count, list_rows);
    // Relies on the thumb height that update_thumb set for the present list length.
    int32_t travel = track_inner_height - f.files_layout[scroll_thumb].height;
    // The wanted top of the thumb, counted from the track's inner edge; thumb_grab is taken off so
    // that the thumb need not jump to the pointer. The limits below keep top_row between 0 and n -
    // 12.
    int32_t p = int32_t(pointer_y) - f.thumb_grab - track_inner_y;
    if (p >= travel) p = travel;
    if (p < 0) p = 0;
    int16_t old_top = f.top_row;
    // With 24 entries travel is 69, so p = 42 gives 42 * 12 / 69 = row 7. When the whole list
    // fits, travel is 0 and top_row stays, which also avoids the division.
    if (travel > 0) f.top_row = int16_t(p * (n - list_rows) / travel);
    return f.top_row != old_top;
}

void drag_thumb(const FilesContext& ctx, const zet::ZetEvent& event) {
    // Small movements that leave top_row alone draw nothing. The thumb is placed from top_row and
    // not from the pointer, so it moves in steps of whole rows.
    if (!drag_thumb_to(ctx.files, event.y())) return;
    draw_file_rows(ctx);
    move_thumb(ctx);
}

}  // namespace kolva
