// Replacing a host file without ever leaving it half written: the new bytes go into a file
// beside it, which is renamed over it once every byte has reached the disk.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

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
//
// With a `backup_name` (ending in XXXXXX too), a target with more than one hard link is written
// in place instead, so that every link sees the new bytes: its bytes are first copied to a
// backup of that name beside it, and the backup is removed once the new bytes reached the disk,
// or were put back after a failed write. Only a run that stops on the way leaves the backup.
Replaced replace_file(const std::string& path, const std::string& temp_name,
                      const std::function<bool(std::FILE*)>& write, std::string& error,
                      const std::string& backup_name = {});

// The regular files in `folder` named `prefix` followed by the six characters that an XXXXXX
// of replace_file became, as paths in that folder.
std::vector<std::string> stale_files(const std::string& folder, const std::string& prefix);

// Removes the files a killed writer left in `folder` (stale_files). Only for a caller that holds
// the lock under which all such writers run.
void remove_stale_files(const std::string& folder, const std::string& prefix);

}  // namespace machine
