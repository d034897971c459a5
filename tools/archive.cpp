/*
 * Turns an archive named on the command line into the path of a configuration that can be opened.
 * The argument scan picks the first archive, open_archive derives its folder and unpacks only if
 * nothing is there yet, and a bounded walk of the folder ranks the configurations. The best one
 * replaces the argument in argv, and the rest are only reported. Failures come back as false with
 * a message in `error`.
 */
#include "tools/archive.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <tuple>

#include "kiss/config.h"
#include "kiss/files.h"
#include "lzh/unpack.h"
#include "machine/dos/console.h"
#include "tools/doll.h"

namespace tools {

namespace {

namespace fs = std::filesystem;

// How deep in the folder configurations are looked for: dolls keep theirs at the top or a
// folder or two below it.
constexpr int search_depth = 4;
// The others named on the line; more are counted.
constexpr std::size_t others_named = 5;

// The configurations in the folder, relative to it, in the order they are offered: fewer
// folders deep first, then by name in any case, then by bytes.
std::vector<std::string> configurations(const fs::path& folder) {
    // The tuple's fields stand in the order of the sort: depth, folded name, exact name. So b.cnf
    // at the top comes before A/a.cnf, and the exact bytes decide only between names that differ
    // in case alone.
    std::vector<std::tuple<int, std::string, std::string>> found;
    std::error_code error;
    // With an error code the walk does not throw. A folder that cannot be opened gives an empty
    // list, and an error on the way ends the walk with the names found so far.
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied,
                                        error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        // Entries directly in the folder have depth 0. Folders at depth 4 are not entered, so
        // a/b/c/d/x.cnf is still found and anything deeper is not.
        if (it.depth() >= search_depth) it.disable_recursion_pending();
        std::error_code ignored;
        // is_regular_file follows links, so links are ruled out by the second test. An entry whose
        // status cannot be read counts as no file and is passed over.
        if (!it->is_regular_file(ignored) || it->is_symlink(ignored)) continue;
        const std::string relative = it->path().lexically_relative(folder).string();
        if (is_doll_path(relative))
            found.emplace_back(it.depth(), kiss::folded(relative), relative);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (const auto& entry : found) names.push_back(std::get<2>(entry));
    return names;
}

}  // namespace

bool is_archive_path(const std::string& path) {
    return has_extension(path, ".lzh") || has_extension(path, ".lha");
}

// The name must have passed is_archive_path: both endings are four characters long, and that many
// are cut off, so dolls/DOLL.lzh gives dolls/DOLL.
bool open_archive(const std::string& archive, ArchiveDoll& doll, std::string& error) {
    const fs::path folder = fs::path(archive.substr(0, archive.size() - 4));
    // Clears whatever an earlier call left in the result.
    doll = {};
    doll.folder = folder.string();
    // A bare ending such as dolls/.lzh leaves dolls/, and the archive would otherwise be unpacked
    // into the folder that holds it.
    if (folder.filename().empty()) {
        error = kiss::quoted(archive) + " has no name to unpack it under";
        return false;
    }
    struct stat status;
    // stat follows links, so a link to a folder is accepted as the folder. If stat fails for
    // whatever reason, unpacking is tried and reports its own error.
    if (::stat(doll.folder.c_str(), &status) == 0) {
        if (!S_ISDIR(status.st_mode)) {
            error = kiss::quoted(doll.folder) + ", where " + kiss::quoted(archive) +
                    " unpacks, is no folder";
            return false;
        }
    } else {
        if (!lzh::unpack(archive, doll.folder, error)) return false;
        doll.unpacked = true;
    }
    std::vector<std::string> names = configurations(folder);
    if (names.empty()) {
        error = kiss::quoted(doll.folder + "/") + " holds no doll's configuration (a .cnf file)";
        return false;
    }
    // The list is not empty here, so front() is valid. Only this path gets the folder in front;
    // the others stay relative to it.
    doll.configuration = (folder / names.front()).string();
    doll.others.assign(names.begin() + 1, names.end());
    return true;
}

// The scan starts after the program and command names and stops at the first archive; later ones
// stay as they are. Without an archive it returns true and leaves `configuration` and argv
// untouched.
bool open_archive_argument(int end, char** argv, std::string& configuration, std::string& error) {
    for (int i = 2; i < end; ++i) {
        // The value after these options is stepped over, so it is never taken for a file. Other
        // arguments that start with a dash are skipped on their own.
        if (!std::strcmp(argv[i], "-s") || !std::strcmp(argv[i], "-k")) {
            ++i;  // the option's number
            continue;
        }
        if (argv[i][0] == '-' || !is_archive_path(argv[i])) continue;
        ArchiveDoll doll;
        if (!open_archive(argv[i], doll, error)) return false;
        if (doll.unpacked)
            machine::print_escaped(stderr, "pc98: unpacked `%s' into `%s/'; edits stay there\n",
                                   argv[i], doll.folder.c_str());
        else
            machine::print_escaped(stderr,
                                   "pc98: `%s/' opened as an earlier run left it (remove it to "
                                   "unpack `%s' again)\n",
                                   doll.folder.c_str(), argv[i]);
        if (!doll.others.empty()) {
            // With seven others the line holds the first five names and then " and 2 more".
            std::string line;
            for (std::size_t n = 0; n < doll.others.size() && n < others_named; ++n)
                line += (n ? ", " : "") + doll.others[n];
            if (doll.others.size() > others_named)
                line += " and " + std::to_string(doll.others.size() - others_named) + " more";
            machine::print_escaped(stderr,
                                   "pc98: opening `%s'; the doll has other configurations too: "
                                   "%s (`pc98 edit %s/NAME' opens one)\n",
                                   doll.configuration.c_str(), line.c_str(), doll.folder.c_str());
        }
        configuration = doll.configuration;
        // argv now points into the caller's string, which must stay alive and unchanged for as
        // long as argv is read.
        argv[i] = configuration.data();
        return true;
    }
    return true;
}

}  // namespace tools
