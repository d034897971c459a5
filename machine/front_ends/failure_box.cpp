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

}  // namespace

bool desktop_box_wanted() {
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY")) return false;
    const char* display = std::getenv("PC98_DISPLAY");
    return !(display && std::strcmp(display, "none") == 0) && !set("PC98_INPUT");
}

bool failure_box_wanted() {
    return !::isatty(STDERR_FILENO) && desktop_box_wanted();
}

void show_error_box(const std::string& title, const std::string& message) {
    using Show = bool (*)(const char* title, const char* text);
    std::string unused;
    const auto show = reinterpret_cast<Show>(sdl_library_entry("pc98_show_error_box", unused));
    if (show) show(title.c_str(), message.c_str());
}

void show_failure_box(const std::string& program, const std::string& message) {
    show_error_box(program + " cannot start", message);
}

}  // namespace machine
