/*
 * Turns the names a doll uses into paths within its folder, and reads regular files whole into
 * memory. A look-up checks the name, lists the folder on first use, prefers the exact entry to one
 * that differs in case, and then tests where a link leads. Both steps report failure as false with
 * a reason in `why`.
 */
#include "kiss/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <system_error>

#include "kiss/config.h"

namespace kiss {

// Only ASCII letters change, whatever the locale; other bytes pass through, so "PAL-1.KCF" becomes
// "pal-1.kcf".
std::string folded(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return name;
}

namespace {

// Reads errno, so it must run before another library call can change it.
std::string system_reason() {
    return std::generic_category().message(errno);
}

std::string kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "something";
}

bool not_regular(mode_t mode, std::string& why) {
    if (S_ISREG(mode)) return false;
    why = "cannot be read: it is " + kind_of(mode) + ", not a regular file";
    return true;
}

struct CloseFd {
    void operator()(const int* fd) const { ::close(*fd); }
};

// Whether `inner` is `outer` or lies below it; both are free of links and dots.
bool lies_in(const std::filesystem::path& inner, const std::filesystem::path& outer) {
    // Compares whole components, not characters: /dolls/ab is not in /dolls/a, as ab and a differ
    // before `outer` runs out.
    auto [o, i] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return o == outer.end();
}

}  // namespace

bool read_bytes(const std::filesystem::path& path, std::size_t max_size,
                std::vector<uint8_t>& bytes, std::string& why) {
    struct stat info {};
    // Looked at before it is opened: opening a FIFO waits for a writer, and a device may act.
    if (::stat(path.c_str(), &info) != 0) {
        why = "cannot be opened: " + system_reason();
        return false;
    }
    if (not_regular(info.st_mode, why)) return false;
    // O_NONBLOCK keeps this from waiting should a FIFO have taken the path since the check;
    // O_NOCTTY keeps a terminal from becoming the controlling one.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = "cannot be opened: " + system_reason();
        return false;
    }
    const std::unique_ptr<int, CloseFd> closing(&fd);
    // The file may have been replaced since it was looked at.
    if (::fstat(fd, &info) != 0) {
        why = "cannot be read: " + system_reason();
        return false;
    }
    if (not_regular(info.st_mode, why)) return false;
    if (std::size_t(info.st_size) > max_size) {
        why = "is too large";
        return false;
    }
    // The spare byte leaves room for the read that finds the end: 100 bytes fill 100 of 101, and
    // the next read returns 0 without growing the buffer.
    std::vector<uint8_t> result(std::size_t(info.st_size) + 1);
    std::size_t got = 0;
    for (;;) {
        if (got == result.size()) {
            if (got > max_size) {
                why = "is too large";
                return false;
            }
            // Grows to one byte past the limit at most; filling that byte proves the file too
            // large. With a limit of 1000, a full 601 becomes 1001.
            result.resize(std::min(max_size + 1, 2 * got));
        }
        const ssize_t n = ::read(fd, result.data() + got, result.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = "cannot be read: " + system_reason();
            return false;
        }
        if (n == 0) break;
        got += std::size_t(n);
    }
    if (got > max_size) {
        why = "is too large";
        return false;
    }
    result.resize(got);
    bytes = std::move(result);
    return true;
}

Folder::Folder(std::filesystem::path path) : path_(std::move(path)) {}

void Folder::list() {
    // Set before anything can fail, so a folder that cannot be listed is not tried again.
    listed_ = true;
    const std::filesystem::path here = path_.empty() ? "." : path_;
    std::error_code ec;
    real_path_ = std::filesystem::canonical(here, ec);
    if (ec) return;
    std::filesystem::directory_iterator it(here, ec);
    for (const std::filesystem::directory_iterator end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        // Of names that differ only in case, the first in order stands for the others.
        auto [at, added] = folded_.try_emplace(folded(name), name);
        if (!added && name < at->second) at->second = name;
        names_.insert(std::move(name));
    }
    // An error partway also leaves this false, so find does not rely on a partial list.
    readable_ = !ec;
}

bool Folder::find(const std::string& name, std::filesystem::path& found, std::string& why) {
    if (!is_doll_file_name(name)) {
        why = "is no file name of a doll";
        return false;
    }
    if (!listed_) list();
    std::string entry = name;
    // In a folder that cannot be listed, opening the file says why it cannot be read.
    if (readable_) {
        const auto match = folded_.find(folded(name));
        if (match == folded_.end()) {
            why = "cannot be opened: " + std::generic_category().message(ENOENT);
            return false;
        }
        if (!names_.count(name)) entry = match->second;
    }
    found = path_ / entry;
    std::error_code ec;
    // A missing entry is no link either and passes here, leaving the failure to the opening.
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(found, ec))) return true;
    const std::filesystem::path target = std::filesystem::canonical(found, ec);
    if (ec) {
        why = "cannot be opened: it is a link that leads to no file";
        return false;
    }
    // Without a resolved folder path nothing can be compared, so links are refused. By now `found`
    // has already been set.
    if (real_path_.empty() || !lies_in(target, real_path_)) {
        why = "cannot be opened: it is a link that leads out of the doll's folder";
        return false;
    }
    return true;
}

}  // namespace kiss
