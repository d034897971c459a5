// Unpacking an LZH archive, the way KiSS dolls are passed around, into a new folder: each entry
// a plain file or folder inside it, the whole within bounds. The folder appears whole at the end
// or not at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace lzh {

// What one archive may unpack to: a bomb of zeros or of empty files stops at these.
struct Bounds {
    std::uint64_t bytes = std::uint64_t(64) << 20;
    std::size_t entries = 10000;
};

// Unpacks `archive` into `folder`, which must not exist yet: into a new folder beside it, renamed
// to `folder` once every entry is whole. An entry whose name is absolute or climbs out with "..",
// a link, an archive past the bounds, a damaged or cut archive or a failed write leave nothing
// behind; false then, with `error` saying why (naming the entry).
bool unpack(const std::string& archive, const std::string& folder, std::string& error,
            const Bounds& bounds = {});

}  // namespace lzh
