// The sdl front end: the screen in an SDL2 window, the host mouse and keyboard as the
// machine's pointer and keys. It lives in a library of its own, opened at the first window.
#pragma once

#include <memory>
#include <string>

#include "machine/front_ends/front_end.h"

namespace machine {

// A window of 640 x 400 screen pixels at `options.scale` (0: the largest whole scale that fits
// the display), titled with the program's name. Null with `error` set when the window cannot
// open or the library cannot be loaded.
std::unique_ptr<FrontEnd> make_sdl(const FrontEndOptions& options, std::string& error);

// Where the library is looked for: beside the running program's folder, as installed.
std::string sdl_library_path();

// An entry of the library, opened at the first call; null with `error` set when the library
// cannot be loaded or lacks it.
void* sdl_library_entry(const char* name, std::string& error);

}  // namespace machine
