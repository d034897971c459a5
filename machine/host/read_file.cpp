/*
 * Reads host files in chunks up to a size limit, with failures given as short phrases without the
 * path.
 */
#include "machine/host/read_file.h"

#include <sys/stat.h>

namespace machine {

FilePtr open_for_reading(const std::string& path, std::string& error) {
    FilePtr file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) error = "cannot be opened";
    return file;
}

bool read_file(const std::string& path, std::size_t max_size, std::vector<uint8_t>& bytes,
               std::string& error) {
    const FilePtr file = open_for_reading(path, error);
    if (!file) return false;
    bytes.clear();
    uint8_t chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        // Checked before the append, so bytes stays within max_size: with 65536 as the limit, a
        // 65537-byte file fails on its second chunk.
        if (bytes.size() + got > max_size) {
            error = "is too large";
            return false;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    // fread returns 0 at the end and on an error alike.
    if (std::ferror(file.get())) {
        error = "cannot be read";
        return false;
    }
    return true;
}

std::string special_file_kind(const std::string& path) {
    struct stat status {};
    // stat follows links, so a link to a FIFO counts as one.
    if (::stat(path.c_str(), &status) != 0) return {};
    if (S_ISFIFO(status.st_mode)) return "a FIFO";
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) return "a device";
    if (S_ISSOCK(status.st_mode)) return "a socket";
    return {};
}

}  // namespace machine
