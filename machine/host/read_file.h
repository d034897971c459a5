// Whole small files into memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace machine {

// Reads the file whole; false with a message when it cannot be read or is larger than
// `max_size` bytes.
bool read_file(const std::string& path, std::size_t max_size, std::vector<uint8_t>& bytes,
               std::string& error);

}  // namespace machine
