// PNG pictures for the screen: indexed, or with at most 16 distinct colours.
#pragma once

#include <string>

#include "tools/picture.h"

namespace tools {

// Reads a PNG of at most 640 x 400 pixels and at most 16 colours, placed at the top-left
// corner. An indexed PNG whose pixels use only entries 0..15 keeps its indices and palette;
// any other PNG gets its distinct colours numbered in the order they first appear.
// Returns false with a message when the file is not such a PNG.
bool read_png_picture(const std::string& path, Picture& picture, std::string& error);

}  // namespace tools
