/*
 * Builds the window's title from the app's state and passes it to the machine only when it differs
 * from the one kept in app.window_title.
 */
#include "kolva/window_title.h"

#include "kolva/app.h"

namespace kolva {
namespace {

// What follows the last folder separator of a host path or a DOS name.
std::string_view file_name(std::string_view path) {
    // The last of the three separators counts: "B:\DIR/X.CFG" gives "X.CFG", and a path ending in
    // one gives an empty name.
    const std::size_t slash = path.find_last_of("/\\:");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

void append_shown(std::string& title, std::string_view text) {
    // The cast keeps bytes from 0x80 up, negative where char is signed, from counting as below
    // 0x20.
    for (const char c : text)
        title += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
}

}  // namespace

std::string window_title(std::string_view colour_file, const std::optional<DollInfo>& doll,
                         bool modified) {
    std::string title = "kolva - ";
    if (modified) title += '*';
    append_shown(title, file_name(colour_file));
    if (doll) {
        title += " (";
        append_shown(title, file_name(doll->config));
        title += ", set " + std::to_string(doll->set) + ")";
    }
    return title;
}

void show_window_title(App& app) {
    std::string title = window_title(app.options.color_file, app.doll, any_file_changed(app));
    if (title == app.window_title) return;
    app.machine.set_window_title(title);
    app.window_title = std::move(title);
}

}  // namespace kolva
