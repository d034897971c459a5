// PNG reading and writing through the PNG module (png_module.h), opened at the first PNG, so
// that a program's start never loads libpng.
#pragma once

#include <cstdio>
#include <string>

#include "machine/host/png_module.h"

namespace machine {

// The module's reader and writer; null with `error` set (saying the module cannot be loaded,
// and why) when it cannot be opened or lacks them.
Pc98PngReader png_reader(std::string& error);
Pc98PngWriter png_writer(std::string& error);

}  // namespace machine
