// A picture file for `pc98 load`: MAG by its signature, else PNG, for the screen it needs.
#pragma once

#include <string>

#include "tools/picture.h"

namespace tools {

bool read_picture(const std::string& path, Picture& picture, std::string& error);

}  // namespace tools
