// PNG pictures for the screen: indexed, or with at most 256 distinct colours.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/host/png_library.h"
#include "tools/picture.h"

namespace tools {

// Whether `bytes` begin as a PNG file does, known without loading the PNG library.
using machine::has_png_signature;

// Reads a PNG of at most 640 x 400 pixels and at most 256 colours, placed at the top-left
// corner, for the screen choose_screen gives it. An indexed PNG keeps its indices and palette,
// unless it has at most 16 colours at entries past 15; a truecolour PNG gets its distinct
// colours numbered in the order they first appear. Returns false with a message when the file
// is not such a PNG or the PNG library cannot be loaded.
bool read_png_picture(const std::string& path, Picture& picture, std::string& error);

}  // namespace tools
