// The sdl front end: the screen in an SDL2 window, the host mouse and keyboard as the
// machine's pointer and keys.
#pragma once

#include <memory>
#include <string>

#include "machine/front_end.h"

namespace machine {

// A window of 640 x 400 screen pixels at `config.scale`, titled with the program's name.
std::unique_ptr<FrontEnd> make_sdl(const Config& config, std::string& error);

}  // namespace machine
