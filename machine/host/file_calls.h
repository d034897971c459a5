// The host's file calls that the writers of whole files share: a descriptor read and written
// whole, the names of a folder made durable, and the reason of a failed call.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace machine {

// The folder a path lies in: "." for a bare name.
std::filesystem::path folder_of(const std::filesystem::path& path);

// The system's reason for errno `why`; a call that failed without saying why counts as a device
// that took no more.
std::string reason(int why);

// Makes the names made or removed in `folder` durable.
void sync_folder(const std::filesystem::path& folder);

// Every byte of the file from its start; false with errno set when a read failed.
bool read_all(int fd, std::vector<uint8_t>& bytes);

// The file cut to `bytes` from its start, and synced; false with errno set when a call failed.
bool write_all(int fd, std::span<const uint8_t> bytes);

// Whether `path` names the very file open on `fd` (the same device and inode).
bool names_file(const std::string& path, int fd);

}  // namespace machine
