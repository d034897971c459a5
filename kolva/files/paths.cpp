/*
 * Builds and tests the paths the file selector moves through. Results are put together in a
 * std::string and reach the caller's fixed buffer only when they fit whole, so a cut path is never
 * used. Going up a level runs parent_path and hands its result to set_directory, which changes the
 * listing only after its tests pass.
 */
#include "kolva/files/paths.h"

#include <cstring>
#include <string>

namespace kolva {
namespace {

bool copy_fitting(char* out, std::size_t out_size, const std::string& text) {
    if (out_size == 0) return false;
    // Equal is already too long, as the zero needs a byte: 13 characters fit a buffer of 14.
    if (text.size() >= out_size) {
        out[0] = '\0';
        return false;
    }
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

bool is_separator(char c) {
    return c == '/' || c == '\\';
}

}  // namespace

bool has_suffix(const char* name, const char* suffix) {
    std::size_t name_length = std::strlen(name);
    std::size_t suffix_length = std::strlen(suffix);
    // Without this the tail would start before the name.
    if (name_length < suffix_length) return false;
    std::string tail(name + name_length - suffix_length);
    // Only the copied tail is lowered; the suffix is compared as given.
    lower_name(tail.data());
    return tail == suffix;
}

void lower_name(char* text) {
    for (; *text; ++text)
        if (*text >= 'A' && *text <= 'Z') *text = char(*text - 'A' + 'a');
}

bool entry_path(const FileListing& listing, char* out, std::size_t out_size, const char* name) {
    std::string path = listing.current_dir;
    // An empty directory is the root: the result is "/" and the name.
    if (path.empty() || !(is_separator(path.back()) || path.back() == ':')) path += '/';
    path += name;
    return copy_fitting(out, out_size, path);
}

bool is_directory(machine::Machine& machine, const char* path) {
    // "/" and "A:/" are recognised by length and last character and "A:" by its colon, without
    // asking the machine; other paths need a status.
    std::size_t length = std::strlen(path);
    if ((length == 1 || length == 3) && is_separator(path[length - 1])) return true;
    if (length == 2 && path[1] == ':') return true;
    machine::DosStat status;
    return machine.stat(path, &status) == 0 && (status.mode & mode_directory);
}

int set_directory(FileListing& listing, const char* path) {
    if (std::strcmp(path, listing.current_dir) == 0) return 0;
    // This test also protects the strcpy below, and both tests come before it so that a refused
    // path leaves current_dir as it was.
    if (std::strlen(path) >= sizeof listing.current_dir) return 1;
    if (!is_directory(listing.machine, path)) return 1;
    std::strcpy(listing.current_dir, path);
    return 0;
}

bool parent_path(char* out, std::size_t out_size, const char* path) {
    std::string p = *path ? path : ".";
    std::size_t colon = p.find(':');
    // Where the path proper begins after a drive; a separator right there marks the root.
    std::size_t start = colon == std::string::npos ? 0 : colon + 1;
    std::size_t separator = p.find_last_of('/');
    if (separator == std::string::npos) separator = p.find_last_of('\\');

    // No separator: "FOO" becomes "FOO/..", "A:FOO" becomes "A:" and "A:" becomes "A:..".
    if (separator == std::string::npos) {
        if (colon == std::string::npos) return copy_fitting(out, out_size, p + "/..");
        std::size_t last_colon = p.rfind(':');
        std::string tail = p.substr(last_colon + 1);
        if (tail == ".") {
            p.erase(last_colon + 1);
            tail.clear();
        }
        if (tail != "..") {
            if (!tail.empty())
                p.erase(last_colon + 1);
            else if (last_colon == colon)
                p += "..";
            return copy_fitting(out, out_size, p);
        }
        separator = last_colon;  // "A:..": go on as after a separator
    }

    // "A:/FOO/BAR" loses its tail and gives "A:/FOO"; "A:/FOO" has its separator at the root and
    // gives "A:/". A tail of ".." cannot be removed, so another one is added.
    std::string tail = p.substr(separator + 1);
    if (tail == ".")
        p = p.substr(0, separator + 1) + "..";
    else if (tail == "..")
        p += "/..";
    else if (separator == start)
        p.erase(separator + 1);  // a root stays a root
    else if (!tail.empty())
        p.erase(separator);
    return copy_fitting(out, out_size, p);
}

// At a root such as "A:/" the parent is the same path, so set_directory returns 0 and nothing
// changes. The separate buffer keeps current_dir intact when parent_path fails.
int go_up(FileListing& listing) {
    char parent[path_size];
    if (!parent_path(parent, sizeof parent, listing.current_dir)) return 1;
    return set_directory(listing, parent);
}

}  // namespace kolva
