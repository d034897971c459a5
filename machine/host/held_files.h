// Files that a writer holds for as long as it writes them: an exclusive lock on the file itself,
// which the system lets go when the writer ends, however it ends. Cleaning a folder of what a
// stopped writer left removes only the files that nobody holds, so that two programs working
// beside the same file (on two machine images, say) never remove each other's files.
#pragma once

#include <string>
#include <vector>

namespace machine {

// Makes a new file by mkstemp's rule (`path` ends in XXXXXX and becomes the file's name) and
// holds it, on a descriptor that no child inherits; -1 with errno set when it cannot be made.
// The file is held for as long as the descriptor, or another one it was linked or renamed to,
// stays open.
int create_held_file(std::string& path);

// A descriptor holding the regular file `path` when nobody else holds it, -1 otherwise (also when
// it cannot be opened: a file that cannot be tested is left to its owner).
int hold_if_free(const std::string& path);

// The regular files in `folder` named `prefix` followed by the six characters that an XXXXXX
// became, as paths in that folder.
std::vector<std::string> stale_files(const std::string& folder, const std::string& prefix);

// Removes the files of stale_files that nobody holds: what writers that stopped left.
void remove_stale_files(const std::string& folder, const std::string& prefix);

}  // namespace machine
