// A doll as it is passed around: an LZH archive, unpacked once into a folder beside it named
// after it (DOLL.lzh into DOLL/) and opened at its configuration there. A folder that exists
// from an earlier run is opened as it is, so the artist's edits in it stay.
#pragma once

#include <string>
#include <vector>

namespace tools {

// An archive, told by its name: one ending in ".lzh" or ".lha", in any case.
bool is_archive_path(const std::string& path);

struct ArchiveDoll {
    std::string folder;               // the archive's folder
    std::string configuration;        // the one to open: the first in name order
    std::vector<std::string> others;  // the folder's other configurations, relative to it
    bool unpacked = false;            // the folder was made now
};

// Unpacks the archive unless its folder exists, and finds its configurations: the shallowest
// first, by name in any case within a depth. False with a message when it cannot be unpacked
// (nothing is then left behind), the folder's place holds no folder, or it has no
// configuration.
bool open_archive(const std::string& archive, ArchiveDoll& doll, std::string& error);

// pc98 edit's arguments up to `end`: an archive among them is opened and replaced by its
// configuration, kept in `configuration`, with a line on standard error for what was done and
// for the other configurations. False with a message when it cannot be opened.
bool open_archive_argument(int end, char** argv, std::string& configuration, std::string& error);

}  // namespace tools
