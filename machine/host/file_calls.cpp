/*
 * Whole-file reads and writes on a descriptor the caller opened and still closes; both move its
 * offset, so each seeks to 0 first. Failures leave errno for reason to put into words.
 */
#include "machine/host/file_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace machine {

std::filesystem::path folder_of(const std::filesystem::path& path) {
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

std::string reason(int why) {
    return std::strerror(why != 0 ? why : EIO);
}

void sync_folder(const std::filesystem::path& folder) {
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

bool read_all(int fd, std::vector<uint8_t>& bytes) {
    bytes.clear();
    if (::lseek(fd, 0, SEEK_SET) < 0) return false;
    std::array<uint8_t, 65536> chunk;
    for (;;) {
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        // What was read before the failure stays in bytes, so only the result tells a whole file
        // from a part.
        if (n < 0) return false;
        if (n == 0) return true;
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + n);
    }
}

bool write_all(int fd, std::span<const uint8_t> bytes) {
    // A write that returns 0 sets no errno; the 0 left here lets reason answer EIO, not an older
    // call's error.
    errno = 0;
    // From the cut on the old contents are gone: a later failure leaves the file empty or partly
    // written.
    if (::lseek(fd, 0, SEEK_SET) < 0 || ::ftruncate(fd, 0) != 0) return false;
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += std::size_t(wrote);
    }
    return ::fsync(fd) == 0;
}

bool names_file(const std::string& path, int fd) {
    struct stat named {
    }, held{};
    // Inode numbers repeat across devices, so both must match; stat follows a symbolic link to its
    // target.
    return ::stat(path.c_str(), &named) == 0 && ::fstat(fd, &held) == 0 &&
           named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

}  // namespace machine
