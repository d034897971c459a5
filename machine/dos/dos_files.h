// DOS file services over the host's files and directories.
//
// Names are DOS-style: backslashes are separators like "/", a drive prefix ("A:") stands for
// the host's root when a separator follows it and for the working directory otherwise, and each
// path component is looked up as given, else case-insensitively. A host name longer than 13
// characters does not fit a DOS name field, and one holding a backslash would read as a path,
// so the search lists such a name under a short alias (LONGNA~1.KCF) that every other call
// resolves back to the host name.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace machine {

// Result of the DOS file-status call.
struct DosStat {
    uint32_t size = 0;
    uint16_t mode = 0;  // 0x4000 directory, 0x8000 regular file
};
constexpr uint16_t dos_mode_directory = 0x4000;

// Search record of find-first / find-next. `name` is the DOS name of the entry (the host name,
// or its short alias when the host name is longer than 13 characters).
struct FindRecord {
    char name[14] = {};
    uint8_t attrib = 0;  // 0x10 directory
    uint32_t size = 0;
    uint32_t handle = 0;  // the machine's own search state
};

// One entry of a host directory with the name DOS shows for it.
struct DosName {
    std::string host;
    std::string dos;  // the host name, or its short alias
};

// The entries of a host directory, sorted by host name, "." and ".." first; every host name
// that does not fit a DOS name field gets an alias. Empty when the directory cannot be read.
std::vector<DosName> dos_names(const std::string& host_dir);

// The DOS names of a directory's host names, given sorted, in their order. Aliases are numbered
// per stem in one pass and never repeat a name of the directory in any case.
std::vector<DosName> dos_names_of(const std::vector<std::string>& sorted_hosts);

// Whether a listing read at `read_at` of a directory last changed at `modified` and `changed`
// may be kept. A change within the same tick of the file system's clock as the last one would
// leave both times as they are, so a directory changed that recently is read again at the next
// look. Times of whole seconds may mean a clock of two seconds.
bool listing_settled(const timespec& modified, const timespec& changed, const timespec& read_at);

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
    // A directory's names as last read, with what looking a name up needs.
    struct Listing {
        std::vector<DosName> names;
        std::unordered_map<std::string, std::size_t> by_name;   // upper-case host name
        std::unordered_map<std::string, std::size_t> by_alias;  // upper-case alias
    };
    // What tells a directory that changed from the one that was read.
    struct DirStamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{}, changed{};
        bool operator==(const DirStamp& other) const;
    };
    struct KeptListing {
        DirStamp stamp;
        Listing listing;
    };

    // The listing of a host directory, read again only when the directory has changed since.
    const Listing& listing(const std::string& host_dir);
    std::string lookup(const std::string& dir, const std::string& component);
    std::string resolve(const char* name);

    // The listings of the last directories looked into, the latest last.
    std::vector<KeptListing> kept_;
    Listing unkept_;  // a listing that may already be out of date when it was read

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
