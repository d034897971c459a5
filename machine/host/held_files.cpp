#include "machine/host/held_files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>

#include "machine/host/file_calls.h"

namespace machine {

int create_held_file(std::string& path) {
    const std::string pattern = path;
    // A cleaner may take the lock of the new file in the moment before its writer does, and
    // then removes it: the writer sees its name gone once it holds the lock, and makes another.
    constexpr int attempts = 16;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        path = pattern;
        const int fd = ::mkostemp(path.data(), O_CLOEXEC);
        if (fd < 0) return -1;
        // Where the file system has no locks the file is made unheld, and cleaning, which
        // cannot tell, leaves it alone (hold_if_free).
        ::flock(fd, LOCK_EX);
        if (names_file(path, fd)) return fd;
        const int why = errno;
        ::close(fd);
        errno = why;
    }
    errno = EAGAIN;
    return -1;
}

int hold_if_free(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && names_file(path, fd))
        return fd;
    ::close(fd);
    return -1;
}

std::vector<std::string> stale_files(const std::string& folder, const std::string& prefix) {
    namespace fs = std::filesystem;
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
    for (const std::string& path : stale_files(folder, prefix)) {
        const int fd = hold_if_free(path);
        if (fd < 0) continue;
        // Removed while held: a writer that made it just before finds its name gone once it
        // holds it, and makes another (create_held_file).
        ::unlink(path.c_str());
        ::close(fd);
    }
}

}  // namespace machine
