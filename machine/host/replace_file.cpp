#include "machine/host/replace_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace machine {

namespace {

namespace fs = std::filesystem;

fs::path folder_of(const fs::path& path) {
    return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

// The reason of the last failed call; a call that failed without saying why counts as a
// device that took no more.
std::string reason(int why) {
    return std::strerror(why != 0 ? why : EIO);
}

// Makes the names made or removed in `folder` durable.
void sync_folder(const fs::path& folder) {
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// Every byte of `from` into `to`, both from their start, `to` cut to that length and synced;
// false with errno set when a call failed.
bool copy_bytes(int from, int to) {
    if (::lseek(from, 0, SEEK_SET) < 0 || ::lseek(to, 0, SEEK_SET) < 0 || ::ftruncate(to, 0) != 0)
        return false;
    std::array<char, 65536> chunk;
    for (;;) {
        const ssize_t n = ::read(from, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t wrote = ::write(to, chunk.data() + done, std::size_t(n - done));
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote < 0) return false;
            done += wrote;
        }
    }
    return ::fsync(to) == 0;
}

// `write` into the file `target` itself, its previous bytes kept meanwhile in a backup named
// `backup_name` in `folder` with the permission bits `mode`.
Replaced rewrite_in_place(const fs::path& target, const fs::path& folder,
                          const std::string& backup_name, mode_t mode,
                          const std::function<bool(std::FILE*)>& write, std::string& error) {
    const int fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        error = reason(errno);
        return Replaced::not_created;
    }
    std::string backup = (folder / backup_name).string();
    const int kept = ::mkstemp(backup.data());
    if (kept < 0 || ::fchmod(kept, mode) != 0 || !copy_bytes(fd, kept)) {
        error = reason(errno);
        if (kept >= 0) {
            ::close(kept);
            ::unlink(backup.c_str());
        }
        ::close(fd);
        return Replaced::not_created;
    }
    // The backup's name reaches the disk before the file is cut, so a crash leaves it to find.
    sync_folder(folder);
    errno = 0;
    const int out = ::dup(fd);
    const bool cut = out >= 0 && ::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0;
    std::FILE* file = cut ? ::fdopen(out, "wb") : nullptr;
    bool written = false;
    int why = errno;
    if (file) {
        written = write(file) && std::fflush(file) == 0 && ::fsync(out) == 0;
        why = written ? 0 : errno;
        if (std::fclose(file) != 0 && written) {
            written = false;
            why = errno;
        }
    } else if (out >= 0) {
        ::close(out);
    }
    // After a failed write the previous bytes go back; only when that fails too does the
    // backup stay, and the reason says where it is.
    const bool whole = written || copy_bytes(kept, fd);
    ::close(kept);
    ::close(fd);
    if (whole) {
        ::unlink(backup.c_str());
        sync_folder(folder);
    }
    if (written) return Replaced::yes;
    error = reason(why);
    if (!whole) error += "; its previous bytes are in " + backup;
    return Replaced::not_written;
}

}  // namespace

int make_held_file(std::string& name) {
    const std::string pattern = name;
    for (int attempt = 0; attempt < 8; ++attempt) {
        name = pattern;
        const int fd = ::mkstemp(name.data());
        if (fd < 0) return -1;
        // A cleaner may take the file between its making and its lock; it counts only while it
        // still has its name.
        struct stat held {
        }, named{};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
            ::lstat(name.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino)
            return fd;
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

bool remove_if_unheld(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat held {
    }, named{};
    const bool removed = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
                         ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
                         held.st_ino == named.st_ino && ::unlink(path.c_str()) == 0;
    ::close(fd);
    return removed;
}

std::string link_target(const std::string& name) {
    constexpr int max_links = 40;
    fs::path path(name);
    std::error_code error;
    for (int hop = 0; hop < max_links && fs::is_symlink(path, error); ++hop) {
        fs::path link = fs::read_symlink(path, error);
        if (error) break;
        path = link.is_absolute() ? link : folder_of(path) / link;
    }
    return path.string();
}

Replaced replace_file(const std::string& path, const std::string& temp_name,
                      const std::function<bool(std::FILE*)>& write, std::string& error,
                      const std::string& backup_name) {
    const fs::path target = link_target(path);
    const fs::path folder = folder_of(target);
    struct stat replaced {};
    mode_t mode = 0;
    if (::stat(target.c_str(), &replaced) == 0) {
        mode = replaced.st_mode & 07777;
        // A rename would part the other links from the new bytes.
        if (!backup_name.empty() && S_ISREG(replaced.st_mode) && replaced.st_nlink > 1)
            return rewrite_in_place(target, folder, backup_name, mode, write, error);
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    std::string temp = (folder / temp_name).string();
    int fd = make_held_file(temp);
    if (fd < 0) {
        error = reason(errno);
        return Replaced::not_created;
    }
    std::FILE* file = ::fchmod(fd, mode) == 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!file) {
        error = reason(errno);
        ::close(fd);
        ::unlink(temp.c_str());
        return Replaced::not_created;
    }
    errno = 0;
    bool written = write(file) && std::fflush(file) == 0 && ::fsync(fd) == 0;
    int why = written ? 0 : errno;
    if (std::fclose(file) != 0 && written) {
        written = false;
        why = errno;
    }
    if (written && std::rename(temp.c_str(), target.c_str()) != 0) {
        written = false;
        why = errno;
    }
    if (!written) {
        ::unlink(temp.c_str());
        error = reason(why);
        return Replaced::not_written;
    }
    // The rename itself is made durable by syncing the folder.
    sync_folder(folder);
    return Replaced::yes;
}

std::vector<std::string> stale_files(const std::string& folder, const std::string& prefix) {
    constexpr std::size_t suffix_size = 6;  // what mkstemp's XXXXXX becomes
    std::vector<std::string> found;
    std::error_code error;
    for (fs::directory_iterator it(folder.empty() ? "." : folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() != prefix.size() + suffix_size || name.compare(0, prefix.size(), prefix))
            continue;
        auto made_by_mkstemp = [](unsigned char c) { return std::isalnum(c) != 0; };
        if (!std::all_of(name.begin() + long(prefix.size()), name.end(), made_by_mkstemp)) continue;
        std::error_code kind_error;
        if (!it->is_regular_file(kind_error) || it->is_symlink(kind_error)) continue;
        found.push_back(it->path().string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

void remove_stale_files(const std::string& folder, const std::string& prefix) {
    for (const std::string& path : stale_files(folder, prefix)) remove_if_unheld(path);
}

}  // namespace machine
