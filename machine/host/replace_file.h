// Replacing a host file without ever leaving it half written: the new bytes go into a file
// beside it, which is renamed over it once every byte has reached the disk.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace machine {

// The file a write to `path` replaces: `path`, or the file its symbolic links lead to, so that
// a link stays a link.
std::string link_target(const std::string& path);

enum class Replaced { yes, not_created, not_written };

// Writes the file `path` stands for (through its links) by `write`, which gets a new file
// beside it and returns false when a write failed. The new file is named `temp_name` (ending
// in XXXXXX) in the target's folder, takes the permission bits of the file it replaces, or
// else those a newly created file gets, and is removed again when anything fails. On failure
// `error` holds the system's reason ("File too large"): not_created when the new file could
// not be made, not_written when its bytes or the rename failed.
Replaced replace_file(const std::string& path, const std::string& temp_name,
                      const std::function<bool(std::FILE*)>& write, std::string& error);

// Removes the files a killed writer left in `folder`: regular files named `prefix` followed by
// the six characters that replace_file's XXXXXX became. Only for a caller that holds the lock
// under which all such writers run.
void remove_stale_files(const std::string& folder, const std::string& prefix);

}  // namespace machine
