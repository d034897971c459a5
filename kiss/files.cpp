/*
 * Reads whole files under a size limit and looks up names in a folder without regard to letter
 * case. find_file hands back a path even when nothing matches, so a missing file shows up as an
 * error once read_bytes tries to open it.
 */
#include "kiss/files.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace kiss {
namespace {

bool same_ignoring_case(const std::string& a, const std::string& b) {
    // Folds A to Z alone, whatever the locale; other bytes must match exactly.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

bool read_bytes(const std::string& path, std::size_t max_size, std::vector<uint8_t>& bytes,
                std::string& error) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         &std::fclose);
    if (!file) {
        error = "`" + path + "' cannot be opened";
        return false;
    }
    // Cleared after the open succeeds, so a file that cannot be opened leaves the old contents in
    // place.
    bytes.clear();
    uint8_t chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        // Tested before the append, so the buffer never outgrows the limit; exactly max_size bytes
        // still pass.
        if (bytes.size() + got > max_size) {
            error = "`" + path + "' is too large";
            return false;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    // fread gives 0 at the end of the file and on an error alike.
    if (std::ferror(file.get())) {
        error = "`" + path + "' cannot be read";
        return false;
    }
    return true;
}

std::filesystem::path find_file(const std::filesystem::path& folder, const std::string& name) {
    const std::filesystem::path exact = folder / name;
    // With an error code the calls do not throw; a folder that cannot be listed ends in the exact
    // path.
    std::error_code ec;
    if (std::filesystem::exists(exact, ec)) return exact;
    for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end;
         !ec && it != end; it.increment(ec))
        if (same_ignoring_case(it->path().filename().string(), name))
            return folder / it->path().filename();
    return exact;
}

}  // namespace kiss
