#include "machine/dos/dos_files.h"

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace machine {
namespace {

constexpr std::size_t longest_dos_name = 13;  // what fits a 14-byte name field
constexpr std::size_t max_open_searches = 16;
// Enough for every folder of a path that fits the programs' 80-character buffers.
constexpr std::size_t max_kept_listings = 40;
constexpr uint8_t attrib_hidden = 0x02;
constexpr uint8_t attrib_system = 0x04;
constexpr uint8_t attrib_directory = 0x10;

std::string upper(std::string text) {
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The characters a DOS short name may hold, upper-cased; everything else is dropped.
std::string short_name_chars(const std::string& text) {
    static constexpr std::string_view allowed = "!#$%&'()-@^_`{}~";
    std::string out;
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || allowed.find(c) != std::string_view::npos)
            out += char(std::toupper(u));
    }
    return out;
}

// A host name that a DOS name field cannot hold as it is.
bool needs_alias(const std::string& host) {
    return host.size() > longest_dos_name || host.find('\\') != std::string::npos;
}

// Makes the aliases of one directory: at most six characters of the stem (fewer for a long
// number), "~n", and at most three characters of the extension. Each alias prefix keeps the
// next number to try, so a directory of n long names costs n steps, not n squared.
class AliasMaker {
  public:
    explicit AliasMaker(const std::vector<std::string>& hosts) {
        taken_.reserve(hosts.size() * 2);
        for (const std::string& h : hosts) taken_.insert(upper(h));
    }

    // The host name itself when every number is used up (not with fewer than ten million
    // names of one stem).
    std::string make(const std::string& host) {
        std::string name = host;
        name.erase(0, name.find_first_not_of('.'));
        std::size_t dot = name.rfind('.');
        std::string stem = short_name_chars(name.substr(0, dot));
        std::string ext = dot == std::string::npos ? "" : short_name_chars(name.substr(dot + 1));
        if (stem.empty()) stem = "_";
        if (ext.size() > 3) ext.resize(3);
        int lowest = 1;
        for (std::size_t digits = 1; digits <= 7; ++digits, lowest *= 10) {
            std::string prefix = stem.substr(0, 7 - digits);
            int& next = next_number_[prefix + "." + ext];
            next = std::max(next, lowest);
            for (; next < lowest * 10; ++next) {
                std::string alias = prefix + "~" + std::to_string(next);
                if (!ext.empty()) alias += "." + ext;
                if (taken_.insert(alias).second) {
                    ++next;
                    return alias;
                }
            }
        }
        return host;
    }

  private:
    std::unordered_set<std::string> taken_;  // upper-case names in use
    std::unordered_map<std::string, int> next_number_;
};

std::string join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

uint32_t clamp_size(off_t size) {
    if (size < 0) return 0;
    return uint32_t(std::min<uintmax_t>(uintmax_t(size), std::numeric_limits<uint32_t>::max()));
}

void set_name(FindRecord& record, const std::string& name) {
    std::memset(record.name, 0, sizeof record.name);
    std::memcpy(record.name, name.data(), std::min(name.size(), sizeof record.name - 1));
}

}  // namespace

std::vector<DosName> dos_names_of(const std::vector<std::string>& sorted_hosts) {
    AliasMaker aliases(sorted_hosts);
    std::vector<DosName> names{{".", "."}, {"..", ".."}};
    names.reserve(sorted_hosts.size() + 2);
    for (const std::string& h : sorted_hosts)
        names.push_back({h, needs_alias(h) ? aliases.make(h) : h});
    return names;
}

std::vector<DosName> dos_names(const std::string& host_dir) {
    std::error_code error;
    std::filesystem::directory_iterator it(host_dir, error);
    if (error) return {};
    std::vector<std::string> hosts;
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error) break;
        hosts.push_back(it->path().filename().string());
    }
    std::sort(hosts.begin(), hosts.end());
    return dos_names_of(hosts);
}

bool listing_settled(const timespec& modified, const timespec& changed, const timespec& read_at) {
    const bool fine_clock = modified.tv_nsec != 0 || changed.tv_nsec != 0;
    const int64_t tick_ns = fine_clock ? 20'000'000 : 2'000'000'000;
    auto ns = [](const timespec& t) { return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; };
    return std::max(ns(modified), ns(changed)) + tick_ns < ns(read_at);
}

bool DosFiles::DirStamp::operator==(const DirStamp& other) const {
    auto same = [](const timespec& a, const timespec& b) {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    return device == other.device && inode == other.inode && size == other.size &&
           same(modified, other.modified) && same(changed, other.changed);
}

const DosFiles::Listing& DosFiles::listing(const std::string& host_dir) {
    // A folder is known by its device and inode, whatever path reached it.
    struct stat st;
    bool stamped = ::stat(host_dir.c_str(), &st) == 0;
    DirStamp stamp;
    if (stamped) stamp = {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    auto kept = std::find_if(kept_.begin(), kept_.end(), [&](const KeptListing& k) {
        return stamped && k.stamp.device == stamp.device && k.stamp.inode == stamp.inode;
    });
    if (kept != kept_.end()) {
        if (kept->stamp == stamp) {
            std::rotate(kept, kept + 1, kept_.end());
            return kept_.back().listing;
        }
        kept_.erase(kept);
    }

    timespec read_at{};
    ::clock_gettime(CLOCK_REALTIME, &read_at);
    Listing fresh;
    fresh.names = dos_names(host_dir);
    fresh.by_name.reserve(fresh.names.size());
    for (std::size_t i = 0; i < fresh.names.size(); ++i) {
        const DosName& n = fresh.names[i];
        fresh.by_name.emplace(upper(n.host), i);  // the first of names equal but for case
        if (n.host != n.dos) fresh.by_alias.emplace(upper(n.dos), i);
    }
    if (!stamped || !listing_settled(stamp.modified, stamp.changed, read_at)) {
        unkept_ = std::move(fresh);
        return unkept_;
    }
    if (kept_.size() == max_kept_listings) kept_.erase(kept_.begin());
    kept_.push_back({stamp, std::move(fresh)});
    return kept_.back().listing;
}

// The host entry a DOS name component stands for: the same name in any case, else an alias.
std::string DosFiles::lookup(const std::string& dir, const std::string& component) {
    const Listing& names = listing(dir.empty() ? "." : dir);
    const std::string key = upper(component);
    if (auto it = names.by_name.find(key); it != names.by_name.end())
        return names.names[it->second].host;
    if (auto it = names.by_alias.find(key); it != names.by_alias.end())
        return names.names[it->second].host;
    return component;
}

// The host path of a DOS name; a component that matches nothing is kept as given, so a new
// file is created under the name it was given.
std::string DosFiles::resolve(const char* name) {
    std::string path(name ? name : "");
    std::replace(path.begin(), path.end(), '\\', '/');
    bool drive =
        path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
    if (drive) path.erase(0, 2);
    if (path.empty()) return drive ? "." : "";

    std::string host = path[0] == '/' ? "/" : "";
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string component = path.substr(start, end - start);
        start = end + 1;
        if (component.empty()) continue;
        std::string given = join(host, component);
        if (component == "." || component == ".." || exists(given))
            host = given;
        else
            host = join(host, lookup(host, component));
    }
    return host.empty() ? "." : host;
}

std::string DosFiles::host_path(const char* name) {
    return resolve(name);
}

std::FILE* DosFiles::fopen(const char* name, const char* mode) {
    std::string path = resolve(name);
    if (path.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    // Text and raw modes are the same on the host.
    std::string host_mode;
    for (const char* m = mode; *m; ++m)
        if (*m != 't') host_mode += *m;
    std::FILE* file = std::fopen(path.c_str(), host_mode.c_str());
    struct stat st;
    if (file && ::fstat(fileno(file), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(file);  // DOS opens no directory as a file
        errno = EISDIR;
        return nullptr;
    }
    return file;
}

int DosFiles::stat(const char* name, DosStat* result) {
    std::string path = resolve(name);
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return -1;
    result->size = clamp_size(st.st_size);
    result->mode = S_ISDIR(st.st_mode) ? dos_mode_directory : S_ISREG(st.st_mode) ? 0x8000 : 0;
    return 0;
}

int DosFiles::remove(const char* name) {
    std::string path = resolve(name);
    if (path.empty()) return -1;
    return std::remove(path.c_str()) == 0 ? 0 : -1;
}

bool DosFiles::getcwd(char* buffer, std::size_t size) {
    std::error_code error;
    std::string cwd = std::filesystem::current_path(error).string();
    if (error) return false;
    std::replace(cwd.begin(), cwd.end(), '/', '\\');
    std::string dos = "A:" + cwd;
    if (dos.size() + 1 > size) return false;
    std::memcpy(buffer, dos.c_str(), dos.size() + 1);
    return true;
}

// Only the patterns that list a whole directory ("*.*" and "*") are supported: they are the
// only ones the programs use.
bool DosFiles::findfirst(const char* pattern, uint8_t attrib, FindRecord* record) {
    std::string path(pattern ? pattern : "");
    std::replace(path.begin(), path.end(), '\\', '/');
    std::size_t slash = path.rfind('/');
    std::size_t name_start = slash != std::string::npos           ? slash + 1
                             : path.size() >= 2 && path[1] == ':' ? 2
                                                                  : 0;
    std::string wildcard = path.substr(name_start);
    if (wildcard != "*.*" && wildcard != "*") return false;
    std::string dir = path.substr(0, name_start);
    std::string host_dir = dir.empty() ? "." : resolve(dir.c_str());

    Search search;
    for (const DosName& n : listing(host_dir).names) {
        FindRecord found;
        set_name(found, n.dos);
        struct stat st;
        if (::stat(join(host_dir, n.host).c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode))
                found.attrib |= attrib_directory;
            else
                found.size = clamp_size(st.st_size);
        }
        if (n.host[0] == '.' && n.host != "." && n.host != "..") found.attrib |= attrib_hidden;
        // Hidden, system and directory entries are found only when the search asks for them.
        uint8_t special = found.attrib & (attrib_hidden | attrib_system | attrib_directory);
        if ((special & ~attrib) == 0) search.found.push_back(found);
    }
    if (search.found.empty()) return false;

    uint32_t handle = next_handle_++;
    *record = search.found[0];
    record->handle = handle;
    search.next = 1;
    searches_[handle] = std::move(search);
    if (searches_.size() > max_open_searches) searches_.erase(searches_.begin());
    return true;
}

bool DosFiles::findnext(FindRecord* record) {
    auto it = searches_.find(record->handle);
    if (it == searches_.end()) return false;
    Search& search = it->second;
    if (search.next >= search.found.size()) {
        searches_.erase(it);
        return false;
    }
    uint32_t handle = record->handle;
    *record = search.found[search.next++];
    record->handle = handle;
    return true;
}

}  // namespace machine
