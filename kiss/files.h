// The files of a doll: read whole, and found beside the configuration file whatever the case
// of their names, as on the systems the dolls come from.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kiss {

// False with a message naming the file when it cannot be read or is larger than `max_size`.
bool read_bytes(const std::string& path, std::size_t max_size, std::vector<uint8_t>& bytes,
                std::string& error);

// The file called `name` in `folder`: the exact name when it exists, else an entry whose
// name differs only in the case of its letters; the exact path when there is neither.
std::filesystem::path find_file(const std::filesystem::path& folder, const std::string& name);

}  // namespace kiss
