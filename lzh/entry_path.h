// The place an archive's entry takes in the folder it is unpacked into.
#pragma once

#include <optional>
#include <string>

namespace lzh {

// The entry's name as a path relative to the folder, with "." and empty parts dropped; none
// when the name is empty, absolute, or climbs out with "..".
std::optional<std::string> entry_path(const std::string& name);

}  // namespace lzh
