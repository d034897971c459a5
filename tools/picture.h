// A 16-colour picture as the host tool reads it from a file, before it goes onto the screen:
// PNG pictures are read into the form MAG pictures decode into.
#pragma once

#include "mag/picture.h"

namespace tools {

using Picture = mag::Picture;

}  // namespace tools
