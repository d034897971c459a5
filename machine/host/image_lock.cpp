#include "machine/host/image_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "machine/host/replace_file.h"

namespace machine {
namespace {

// The descriptor PC98_LOCK_FD names, when it is open on the file at `lock_path`; -1 otherwise,
// so that a stale or foreign variable takes no lock's place.
int handed_down_lock(const std::string& lock_path) {
    const char* text = std::getenv(lock_fd_variable);
    if (!text || !*text) return -1;
    int fd = -1;
    const char* end = text + std::strlen(text);
    const auto [last, ec] = std::from_chars(text, end, fd);
    ::unsetenv(lock_fd_variable);
    if (ec != std::errc() || last != end || fd < 0) return -1;
    struct stat held {
    }, named{};
    if (::fstat(fd, &held) != 0 || ::stat(lock_path.c_str(), &named) != 0) return -1;
    if (held.st_dev != named.st_dev || held.st_ino != named.st_ino) return -1;
    const int flags = ::fcntl(fd, F_GETFD);
    if (flags < 0 || ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC) != 0) return -1;
    return fd;
}

}  // namespace

int lock_image(const std::string& image, std::string& error) {
    // The lock belongs to the file itself, so that every link to it shares one lock.
    const std::string target = link_target(image);
    const std::string lock_path = target + ".lock";
    int fd = handed_down_lock(lock_path);
    if (fd < 0) {
        std::filesystem::path folder = std::filesystem::path(target).parent_path();
        std::error_code ec;
        if (!folder.empty()) std::filesystem::create_directories(folder, ec);
        fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) {
            error = "machine image " + image + " cannot be locked: " + std::strerror(errno);
            return -1;
        }
    }
    // On the parent's descriptor this holds the lock the parent took; on any other it is taken
    // only when no program holds it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        error = "machine image " + image + " is in use by another program";
        return -1;
    }
    return fd;
}

}  // namespace machine
