// Reading the names of a directory through the DOS file search, one name at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "machine/host/machine.h"

namespace kolva {

// The one open search: its record, whether the find-first result is still to be handed out,
// and the last name handed out.
struct DirReader {
    machine::Machine* machine = nullptr;  // set while the search is open
    machine::FindRecord record{};
    bool first_pending = false;
    char name[14] = {};
    int16_t length = 0;
};

// The search pattern of a directory path: drive, directory, a backslash unless the directory
// part is empty or already ends with a separator, then "*.*". False when it does not fit.
bool search_pattern(const char* path, char* out, std::size_t out_size);

// Starts a search of every entry of the directory in `reader`; null when it finds nothing.
DirReader* dir_open(machine::Machine& machine, DirReader& reader, const char* path);
const char* dir_read(DirReader* reader);  // the next name, or null at the end
void dir_close(DirReader* reader);

}  // namespace kolva
