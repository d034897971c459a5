/*
 * Walks a folder's configurations in a fixed order and gives the first whose `%` lines lead on
 * disk to the given palette file and which also has a set showing it.
 */
#include "tools/naming_doll.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "kiss/config.h"
#include "kiss/files.h"

namespace tools {
namespace {

// The configurations of the folder by name in any case (then as written, for names that differ
// only in case).
std::vector<std::filesystem::path> configurations(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    // The error code keeps the iteration from throwing: a folder that cannot be opened gives an
    // empty list, and an error midway ends the list there.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec))
        if (is_doll_path(it->path().filename().string())) found.push_back(it->path());
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        // Folded names are compared first, so "ant" sorts before "Bear", which plain byte order
        // would put first.
        const std::string fa = kiss::folded(a.filename().string()),
                          fb = kiss::folded(b.filename().string());
        return fa != fb ? fa < fb : a.filename() < b.filename();
    });
    return found;
}

// The first set that shows palette file `k`, or -1.
int first_set_showing(const kiss::Config& config, int k) {
    // Palette file 0 needs no cel; set 0 exists because the caller skips configurations without
    // sets.
    if (k == 0) return 0;
    for (int set = 0; set < int(config.sets.size()) && set < kiss::max_sets; ++set)
        if (std::any_of(config.cels.begin(), config.cels.end(), [&](const kiss::CelLine& cel) {
                return cel.palette_file == k && cel.shown_in(set);
            }))
            return set;
    return -1;
}

}  // namespace

std::optional<NamingDoll> find_naming_doll(const std::string& palette_file) {
    const std::filesystem::path file = std::filesystem::absolute(palette_file);
    const std::filesystem::path folder = file.parent_path();
    for (const std::filesystem::path& path : configurations(folder)) {
        kiss::Config config;
        std::string error;
        if (!kiss::read_config_file(path.string(), config, error) || config.sets.empty()) continue;
        kiss::Folder files(folder);
        for (std::size_t k = 0; k < config.palette_files.size(); ++k) {
            std::filesystem::path found;
            std::error_code ec;
            // The files on disk are compared, not their spelling; with `ec` a failed comparison
            // counts as no match.
            if (!files.find(config.palette_files[k].file, found, error) ||
                !std::filesystem::equivalent(found, file, ec))
                continue;
            // A file that is named but shown in no set does not end the search: the next `%` line,
            // then the next configuration, is tried.
            if (const int set = first_set_showing(config, int(k)); set >= 0)
                return NamingDoll{path.string(), {set, int(k)}};
        }
    }
    return std::nullopt;
}

}  // namespace tools
