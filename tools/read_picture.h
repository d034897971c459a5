// A picture file for `pc98 load`: MAG by its signature, else PNG.
#pragma once

#include <string>

#include "tools/picture.h"

namespace tools {

bool read_picture(const std::string& path, Picture& picture, std::string& error);

}  // namespace tools
