// Host files read whole into memory, or opened for reading.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace machine {

using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// The file opened for reading; null with the message "cannot be opened" when it cannot be.
FilePtr open_for_reading(const std::string& path, std::string& error);

// Reads the file whole; false with a message when it cannot be read or is larger than
// `max_size` bytes.
bool read_file(const std::string& path, std::size_t max_size, std::vector<uint8_t>& bytes,
               std::string& error);

// What the file `path` leads to is when an open of it could block, or read what no file holds:
// "a FIFO", "a device" or "a socket"; empty for anything else, also for a file that is not there.
std::string special_file_kind(const std::string& path);

}  // namespace machine
