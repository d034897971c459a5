/*
 * Rebuilds an archive name part by part, so that the result can be appended to a root folder
 * without leaving it by "..".
 */
#include "lzh/entry_path.h"

namespace lzh {

std::optional<std::string> entry_path(const std::string& name) {
    if (name.empty() || name[0] == '/') return std::nullopt;
    std::string path;
    for (std::size_t start = 0; start <= name.size();) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part == "..") return std::nullopt;
        if (!part.empty() && part != ".") path += (path.empty() ? "" : "/") + part;
        start = end + 1;
    }
    // Names such as "." or "./" leave no part; "a//./b/" gives "a/b".
    if (path.empty()) return std::nullopt;
    return path;
}

}  // namespace lzh
