// Opens the sdl front end's library, so that only a program that opens a window loads SDL.
#include <dlfcn.h>

#include <filesystem>

#include "machine/front_ends/front_end_sdl.h"

namespace machine {

std::string sdl_library_path() {
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (program.parent_path() / PC98_SDL_LIBRARY).lexically_normal().string();
}

void* sdl_library_entry(const char* name, std::string& error) {
    // Opened once and never closed: its front ends' code lives in it.
    static void* library = nullptr;
    static std::string why;
    if (!library && why.empty()) {
        const std::string path = sdl_library_path();
        library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* text = dlerror();
            why = "its library cannot be loaded (" + std::string(text ? text : path) + ")";
        }
    }
    if (!library) {
        error = why;
        return nullptr;
    }
    void* entry = dlsym(library, name);
    if (!entry) error = "its library " + sdl_library_path() + " is not a window library";
    return entry;
}

std::unique_ptr<FrontEnd> make_sdl(const FrontEndOptions& options, std::string& error) {
    using Maker = FrontEnd* (*)(const FrontEndOptions&, std::string&);
    const auto make = reinterpret_cast<Maker>(sdl_library_entry("pc98_make_sdl_front_end", error));
    if (!make) return nullptr;
    return std::unique_ptr<FrontEnd>(make(options, error));
}

}  // namespace machine
