// Replacing a host file without ever leaving it half written: the new bytes go into a file
// beside it, which is renamed over it once every byte has reached the disk.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "machine/host/held_files.h"

namespace machine {

// The file a write to `path` replaces: `path`, or the file its symbolic links lead to, so that
// a link stays a link.
std::string link_target(const std::string& path);

// What a file held when a program last read or wrote it: whether it was there, and its bytes.
struct FileContents {
    bool exists = false;
    std::vector<uint8_t> bytes;
    bool operator==(const FileContents&) const = default;
};

// What the file `path` leads to holds against what a program last read or wrote there.
enum class OnDisk {
    same,   // those bytes, or still no file
    gone,   // it was there and is gone
    other,  // other bytes, a file where none was, no regular file, or one that cannot be read
};
// A file of another size is told apart without being read.
OnDisk compare_file(const std::string& path, const FileContents& expected);

enum class Replaced { yes, not_created, not_written, changed };

struct ReplaceOptions {
    // With a name (ending in XXXXXX), a target with more than one hard link is written in place
    // instead, so that every link sees the new bytes, behind a backup of that name beside it
    // (in_place_backup.h); and a file that such a backup names is not written at all.
    std::string backup_name;
    // When set, the file is written only while it still holds these contents.
    const FileContents* expected = nullptr;
};

// Writes the file `path` stands for (through its links) by `write`, which gets a new file
// beside it and returns false when a write failed. The new file is named `temp_name` (ending
// in XXXXXX) in the target's folder, is held while it is written (held_files.h), takes the
// permission bits of the file it replaces, or else those a newly created file gets, and is
// removed again when anything fails. The file replaced is held too, so that the writers of this
// program that write it take turns. On failure `error` holds the reason: the system's ("File too
// large") and not_created when the new file could not be made, or not_written when its bytes or
// the rename failed; changed when the file no longer holds `expected` (a file that was not
// there is then made only while none is), or a backup names it.
Replaced replace_file(const std::string& path, const std::string& temp_name,
                      const std::function<bool(std::FILE*)>& write, std::string& error,
                      const ReplaceOptions& options = {});

}  // namespace machine
