// Window frames: the border, the checkered title bar and the close mark.
#include "zet/zet.h"

namespace zet {

void draw_frame(Zet& z, ZetWindow w) {
    const Window& f = z.windows[size_t(w)];
    pc98::Display& d = z.pc98;
    const pc98::UiColors& ui = d.colors;
    int16_t right = int16_t(f.x + f.width - 1);
    int16_t bottom = int16_t(f.y + f.height - 1);
    d.cursor_hide();
    d.grcg_on();
    d.hline(f.x, f.y, int16_t(f.width - 1), ui.font_color2_index);
    d.vline(f.x, f.y, int16_t(f.height - 1), ui.font_color2_index);
    d.vline(right, f.y, f.height, ui.font_color_index);
    d.hline(f.x, bottom, f.width, ui.font_color_index);
    d.set_pattern(pc98::checker_pattern.data());
    d.fill_box(int16_t(f.x + 1), int16_t(f.y + 1), int16_t(f.width - 2), title_bar_height,
               ui.window_color_index);
    d.set_pattern(nullptr);
    d.draw_icon_shadowed(f.x, int16_t(f.y + 1), 0);
    d.grcg_off();
    d.cursor_show();
}

void refresh_frame_colors(Zet& z) {
    const pc98::UiColors& now = z.pc98.colors;
    pc98::UiColors& drawn = z.frame_colors;
    if (now.font_color_index == drawn.font_color_index &&
        now.font_color2_index == drawn.font_color2_index &&
        now.window_color_index == drawn.window_color_index &&
        now.window_color2_index == drawn.window_color2_index)
        return;
    for (int w = 1; w < window_count; ++w) {
        const Window& win = z.windows[size_t(w)];
        // A frame that is still to save its area again is drawn by the Expose queued after
        // that request; drawn now, it would be saved as what lies under it.
        if (win.kind == window_free || !win.frame || z.queue.holds(Rebacking, ZetWindow(w)))
            continue;
        draw_frame(z, ZetWindow(w));
    }
    drawn = now;
}

}  // namespace zet
