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

// A new file for a writer, made as mkstemp makes one from `name` (ending in XXXXXX, which it
// becomes), with an exclusive flock on it that its writer holds for as long as the descriptor
// is open, so that no cleaning takes it for a leftover (remove_if_unheld). -1 with errno set
// when it cannot be made.
int make_held_file(std::string& name);

// Removes the file at `path` when no writer holds it (make_held_file); whether it did.
bool remove_if_unheld(const std::string& path);

// Writes the file `path` stands for (through its links) by `write`, which gets a new file
// beside it and returns false when a write failed. The new file is named `temp_name` (ending
// in XXXXXX) in the target's folder, held by its writer (make_held_file) until it is renamed, takes
// the permission bits of the file it replaces, or else those a newly created file gets, and is
// removed again when anything fails. On failure `error` holds the system's reason ("File too
// large"): not_created when the new file could not be made, not_written when its bytes or the
// rename failed.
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

// Removes the files a killed writer left in `folder` (stale_files), and none that a writer
// holds.
void remove_stale_files(const std::string& folder, const std::string& prefix);

}  // namespace machine
