// Opens the sdl front end's library, so that only a program that opens a window loads SDL.
#include "machine/front_ends/front_end_sdl.h"
#include "machine/front_ends/module_library.h"

namespace machine {

namespace {

ModuleLibrary sdl_library(PC98_SDL_LIBRARY, "its library");

}  // namespace

std::string sdl_library_path() {
    return sdl_library.path();
}

void* sdl_library_entry(const char* name, std::string& error) {
    return sdl_library.entry(name, error);
}

std::unique_ptr<FrontEnd> make_sdl(const FrontEndOptions& options, std::string& error) {
    using Maker = FrontEnd* (*)(const FrontEndOptions&, std::string&);
    const auto make = reinterpret_cast<Maker>(sdl_library_entry("pc98_make_sdl_front_end", error));
    if (!make) return nullptr;
    return std::unique_ptr<FrontEnd>(make(options, error));
}

}  // namespace machine
