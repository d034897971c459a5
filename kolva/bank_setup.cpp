#include "kolva/bank_setup.h"

#include <algorithm>
#include <optional>

#include "kiss/doll_palette.h"
#include "kolva/app.h"

namespace kolva {

void set_up_bank(App& app) {
    PaletteStore& store = app.palette;
    store.screen = app.machine.screen_mode();
    const bool colours256 = store.screen == machine::ScreenMode::colours256;
    const std::optional<kcf::KcfFormat> format =
        kcf_file_format(app.machine, app.options.color_file);
    const int colours = format ? std::min<int>(format->colors, 256) : palette_entries;
    store.bits = colours256 && format && format->bits == 24 ? 8 : 4;
    const bool wide = colours256 && colours > palette_entries;
    store.wide_colours = wide ? uint16_t(colours) : 0;
    store.place.wide = wide;
    store.place = place_on_screen(app);
    store.palette_shown = shown_palette(app);
}

HardwarePlace place_on_screen(const App& app) {
    const PaletteStore& store = app.palette;
    const bool wide = store.place.wide;
    // What the screen shows of the file: a wide file's colours on the 256-colour screen, the
    // first 16 of any file on the 16-colour one.
    const int shown = wide && store.screen == machine::ScreenMode::colours256 ? store.wide_colours
                                                                              : palette_entries;
    HardwarePlace place{0, int16_t(shown), 0, wide};
    if (!app.doll || app.doll->palette_file < 0 ||
        std::size_t(app.doll->palette_file) >= app.doll->palette_files.size())
        return place;
    // The record's entries hold the file's last colours of those shown: a later 16-colour
    // file's colour 0 is never drawn (kiss/palette_layout.h). A place that does not fit them
    // holds none.
    const machine::PaletteFilePlace& recorded =
        app.doll->palette_files[std::size_t(app.doll->palette_file)];
    place.first = int16_t(recorded.first);
    place.count = int16_t(recorded.count);
    place.first_colour = int16_t(shown - recorded.count);
    if (place.first_colour < 0 || place.count == 0) place.count = place.first_colour = 0;
    return place;
}

int16_t shown_palette(const App& app) {
    if (!app.doll) return 0;
    const PaletteStore& store = app.palette;
    const int held = int(store.wide.size()) / std::max<int>(store.rows_per_palette(), 1);
    const int wanted = app.doll->palette_of_set(app.doll->set);
    // Before the file is read every palette may be there.
    return int16_t(store.wide.empty() ? wanted : kiss::chosen_palette(wanted, held));
}

}  // namespace kolva
