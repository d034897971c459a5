/*
 * Decides whether a failure should appear in a desktop message box, shows it through an entry of
 * the SDL front end's library looked up by name, and shortens long lists to fit.
 */
#include "machine/front_ends/failure_box.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "machine/front_ends/front_end_sdl.h"

namespace machine {
namespace {

bool set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// The looked-up entry must have exactly the signature of Show, since the cast checks nothing. When
// there is none, the message is dropped silently.
void show_box(const char* entry, const std::string& title, const std::string& message) {
    using Show = bool (*)(const char* title, const char* text);
    std::string unused;
    const auto show = reinterpret_cast<Show>(sdl_library_entry(entry, unused));
    if (show) show(title.c_str(), message.c_str());
}

}  // namespace

bool desktop_box_wanted() {
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY")) return false;
    const char* display = std::getenv("PC98_DISPLAY");
    // A non-empty PC98_INPUT rules the box out, as does a PC98_DISPLAY of "none".
    return !(display && std::strcmp(display, "none") == 0) && !set("PC98_INPUT");
}

bool failure_box_wanted() {
    // With standard error on a terminal no box is wanted.
    return !::isatty(STDERR_FILENO) && desktop_box_wanted();
}

void show_error_box(const std::string& title, const std::string& message) {
    show_box("pc98_show_error_box", title, message);
}

void show_failure_box(const std::string& program, const std::string& message) {
    show_error_box(program + " cannot start", message);
}

void show_warning_box(const std::string& title, const std::string& message) {
    show_box("pc98_show_warning_box", title, message);
}

std::string box_list(const std::vector<std::string>& lines, std::size_t more) {
    // The line that counts the rest takes the place of the last line a box shows.
    const std::size_t shown =
        lines.size() + (more ? 1 : 0) > box_lines_at_most ? box_lines_at_most - 1 : lines.size();
    std::string list;
    for (std::size_t i = 0; i < shown; ++i) list += (i ? "\n" : "") + lines[i];
    // The rest counts both the lines cut here and those the caller left out. If a box held 10
    // lines, 12 lines with 3 more would show 9, then "6 more".
    if (const std::size_t rest = lines.size() - shown + more)
        list += (shown ? "\n" : "") + std::to_string(rest) + " more";
    return list;
}

}  // namespace machine
