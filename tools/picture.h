// A 16-colour picture as the host tool reads it from a file, before it goes onto the screen:
// PNG pictures are read into the form MAG pictures decode into.
#pragma once

#include "machine/chips/picture.h"

namespace tools {

using Picture = machine::Picture;

}  // namespace tools
