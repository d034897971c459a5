// PNG reading and writing through the PNG module (png_module.h), opened at the first PNG, so
// that a program's start never loads libpng.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "machine/host/png_module.h"

namespace machine {

inline constexpr uint8_t png_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Whether `bytes` begin with the PNG signature.
bool has_png_signature(std::span<const uint8_t> bytes);

// The module's reader and writer; null with `error` set (saying the module cannot be loaded,
// and why) when it cannot be opened or lacks them.
Pc98PngReader png_reader(std::string& error);
Pc98PngWriter png_writer(std::string& error);

}  // namespace machine
