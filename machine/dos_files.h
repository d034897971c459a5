// DOS file services over the host's files and directories.
//
// Names are DOS-style: backslashes are separators like "/", a drive prefix ("A:") stands for
// the host's root when a separator follows it and for the working directory otherwise, and each
// path component is looked up as given, else case-insensitively. A host name longer than 13
// characters does not fit a DOS name field, so the search lists it under a short alias
// (LONGNA~1.KCF) that every other call resolves back to the host name.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "machine/machine.h"

namespace machine {

// One entry of a host directory with the name DOS shows for it.
struct DosName {
    std::string host;
    std::string dos;  // the host name, or its short alias
};

// The entries of a host directory, sorted by host name, "." and ".." first; every host name
// that does not fit a DOS name field gets an alias. Empty when the directory cannot be read.
std::vector<DosName> dos_names(const std::string& host_dir);

class DosFiles {
  public:
    std::FILE* fopen(const char* name, const char* mode);
    int stat(const char* name, DosStat* result);  // 0, or -1
    bool getcwd(char* buffer, std::size_t size);
    bool findfirst(const char* pattern, uint8_t attrib, FindRecord* record);
    bool findnext(FindRecord* record);
    int remove(const char* name);
    std::string host_path(const char* name);

  private:
    struct Search {
        std::vector<FindRecord> found;
        std::size_t next = 0;
    };
    // Searches that were begun and not read to their end; DOS has no call that ends a search,
    // so the oldest are dropped once there are too many.
    std::map<uint32_t, Search> searches_;
    uint32_t next_handle_ = 1;
};

}  // namespace machine
