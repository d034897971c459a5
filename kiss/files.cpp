#include "kiss/files.h"

#include <algorithm>

#include "machine/host/read_file.h"

namespace kiss {
namespace {

bool same_ignoring_case(const std::string& a, const std::string& b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

bool read_bytes(const std::string& path, std::size_t max_size, std::vector<uint8_t>& bytes,
                std::string& error) {
    if (machine::read_file(path, max_size, bytes, error)) return true;
    error = "`" + path + "' " + error;
    return false;
}

std::filesystem::path find_file(const std::filesystem::path& folder, const std::string& name) {
    const std::filesystem::path exact = folder / name;
    std::error_code ec;
    if (std::filesystem::exists(exact, ec)) return exact;
    for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end;
         !ec && it != end; it.increment(ec))
        if (same_ignoring_case(it->path().filename().string(), name))
            return folder / it->path().filename();
    return exact;
}

}  // namespace kiss
