// Names and paths of the file selector: suffix and case helpers, joining a name to the current
// directory, the directory test, changing directory and the parent of a path.
#pragma once

#include <cstddef>

#include "kolva/files/file_list.h"
#include "machine/host/machine.h"

namespace kolva {

// Whether the name ends with `suffix` (written in lower case), whatever the case of the name.
bool has_suffix(const char* name, const char* suffix);
// Upper-case ASCII letters to lower case, in place; no other byte changes.
void lower_name(char* text);

// `current_dir`, a "/" unless it ends with "/", a backslash or ":", and the name; an empty
// `current_dir` gives "/" and the name.
// A result that would not fit `out_size` is refused: false and `out` left empty.
bool entry_path(const FileListing& listing, char* out, std::size_t out_size, const char* name);
// A root, a bare drive, or a path whose status reports a directory.
bool is_directory(machine::Machine& machine, const char* path);
// 0 when the path is the current directory or a directory (which then becomes the current
// one, as it was written); 1, changing nothing, when it is not one or does not fit.
int set_directory(FileListing& listing, const char* path);
// The parent directory of a path; false, with `out` left empty, when it would not fit.
bool parent_path(char* out, std::size_t out_size, const char* path);
int go_up(FileListing& listing);

}  // namespace kolva
