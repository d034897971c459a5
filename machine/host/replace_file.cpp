#include "machine/host/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

}  // namespace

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
                      const std::function<bool(std::FILE*)>& write, std::string& error) {
    const fs::path target = link_target(path);
    const fs::path folder = folder_of(target);
    struct stat replaced {};
    mode_t mode = 0;
    if (::stat(target.c_str(), &replaced) == 0) {
        mode = replaced.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    std::string temp = (folder / temp_name).string();
    int fd = ::mkstemp(temp.data());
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
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return Replaced::yes;
}

void remove_stale_files(const std::string& folder, const std::string& prefix) {
    constexpr std::size_t suffix_size = 6;  // what mkstemp's XXXXXX becomes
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
        fs::remove(it->path(), kind_error);
    }
}

}  // namespace machine
