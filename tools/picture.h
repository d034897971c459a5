// A picture as the host tool reads it from a file, before it goes onto the screen: PNG
// pictures are read into the form MAG pictures decode into.
#pragma once

#include <string>

#include "machine/chips/picture.h"

namespace tools {

using Picture = machine::Picture;

// A picture whose pixels are colour numbers into its `palette256` goes onto the screen it
// needs: the 16-colour screen when it has at most 16 colours (its own numbers when they all lie
// below 16, else its distinct colours numbered in the order they first appear, each level the
// high nibble of its byte), else the 256-colour screen. Either way `palette` is its 16-colour
// palette, as near as 4 bits come.
void choose_screen(Picture& picture);

// The path of a file as the machine's record of what its screen shows keeps it: absolute.
std::string record_path(const std::string& path);

}  // namespace tools
