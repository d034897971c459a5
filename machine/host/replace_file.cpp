#include "machine/host/replace_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "machine/host/file_calls.h"
#include "machine/host/in_place_backup.h"

namespace machine {

namespace {

namespace fs = std::filesystem;

constexpr char changed_by_another[] = "another program changed it";

// The file being replaced, held by this writer from before it is compared until it is
// replaced: fd is -1 when there is no regular file to hold (`exists` then tells whether anything
// is there), or when it could not be opened (the reason in `open_error`).
struct HeldTarget {
    int fd = -1;
    bool exists = false;
    struct stat status {};
    int open_error = 0;
    HeldTarget() = default;
    HeldTarget(const HeldTarget&) = delete;
    HeldTarget& operator=(const HeldTarget&) = delete;
    ~HeldTarget() {
        if (fd >= 0) ::close(fd);
    }
    bool regular() const { return exists && S_ISREG(status.st_mode); }
    bool linked() const { return regular() && status.st_nlink > 1; }
};

// Holds the regular file at `target`, opened for writing too when it is to be written in place
// (`in_place` and more than one link). Another writer may replace the file while this one waits
// for it: the name is then held anew.
void hold_target(const std::string& target, bool in_place, HeldTarget& held) {
    constexpr int attempts = 16;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        held.exists = ::stat(target.c_str(), &held.status) == 0;
        if (!held.regular()) return;
        const bool writable = in_place && held.linked();
        held.fd = ::open(target.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
        if (held.fd < 0) {
            held.open_error = errno;
            return;
        }
        // A link made while this writer waited needs the file opened for writing.
        // A file system without locks leaves the writers untimed, and nothing else.
        ::flock(held.fd, LOCK_EX);
        if (names_file(target, held.fd) && ::fstat(held.fd, &held.status) == 0 &&
            !(in_place && held.linked() && !writable))
            return;
        ::close(held.fd);
        held.fd = -1;
    }
}

// The bytes `write` gives, in memory.
bool written_bytes(const std::function<bool(std::FILE*)>& write, std::vector<uint8_t>& bytes) {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* file = ::open_memstream(&buffer, &size);
    if (!file) return false;
    const bool ok = write(file);
    const bool closed = std::fclose(file) == 0;
    if (ok && closed) bytes.assign(buffer, buffer + size);
    std::free(buffer);
    return ok && closed;
}

// The new file renamed over `target`, or linked to it when none was there, so that a file
// made meanwhile by another program is never replaced.
bool put_in_place(const std::string& temp, const std::string& target, bool none_there,
                  bool& changed) {
    if (none_there) {
        if (::link(temp.c_str(), target.c_str()) == 0) {
            ::unlink(temp.c_str());
            return true;
        }
        if (errno == EEXIST) {
            changed = true;
            return false;
        }
        // A file system without hard links makes it by the rename.
    }
    return std::rename(temp.c_str(), target.c_str()) == 0;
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

OnDisk compare_file(const std::string& path, const FileContents& expected) {
    const std::string target = link_target(path);
    struct stat status {};
    if (::stat(target.c_str(), &status) != 0) {
        if (errno != ENOENT) return OnDisk::other;
        return expected.exists ? OnDisk::gone : OnDisk::same;
    }
    if (!expected.exists || !S_ISREG(status.st_mode) ||
        uint64_t(status.st_size) != expected.bytes.size())
        return OnDisk::other;
    const int fd = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return OnDisk::other;
    std::vector<uint8_t> bytes;
    const bool read = read_all(fd, bytes);
    ::close(fd);
    return read && bytes == expected.bytes ? OnDisk::same : OnDisk::other;
}

Replaced replace_file(const std::string& path, const std::string& temp_name,
                      const std::function<bool(std::FILE*)>& write, std::string& error,
                      const ReplaceOptions& options) {
    const std::string target = link_target(path);
    const fs::path folder = folder_of(target);
    const bool backed_up = !options.backup_name.empty();
    HeldTarget held;
    hold_target(target, backed_up, held);
    // A rename would part the other links from the new bytes.
    const bool in_place = backed_up && held.linked();
    if (in_place && held.fd < 0) {
        error = reason(held.open_error);
        return Replaced::not_created;
    }
    std::vector<uint8_t> old_bytes;
    if (held.exists && (options.expected || in_place)) {
        // A file that is gone holds nothing to lose; one that cannot be read cannot be compared,
        // and one of another size is another without being read.
        const FileContents* expected = options.expected;
        const bool other_size = expected && uint64_t(held.status.st_size) != expected->bytes.size();
        const bool read = held.fd >= 0 && !other_size && read_all(held.fd, old_bytes);
        if (expected && (!read || !expected->exists || old_bytes != expected->bytes)) {
            error = changed_by_another;
            return Replaced::changed;
        }
        if (!read) {
            error = reason(errno);
            return Replaced::not_created;
        }
    }
    if (backed_up && held.regular()) {
        const std::string prefix = options.backup_name.substr(0, options.backup_name.size() - 6);
        if (const std::vector<std::string> backups = backups_of(target, prefix); !backups.empty()) {
            error = "a save of it stopped on the way; its previous bytes are in " + backups[0];
            return Replaced::changed;
        }
    }
    if (in_place) {
        std::vector<uint8_t> new_bytes;
        if (!written_bytes(write, new_bytes)) {
            error = reason(errno);
            return Replaced::not_written;
        }
        return rewrite_in_place(held.fd, held.status, target, temp_name, options.backup_name,
                                old_bytes, new_bytes, error);
    }
    mode_t mode = held.status.st_mode & 07777;
    if (!held.exists) {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    std::string temp = (folder / temp_name).string();
    const int fd = create_held_file(temp);
    if (fd < 0) {
        error = reason(errno);
        return Replaced::not_created;
    }
    // The new file stays held through a descriptor of its own until it is in place.
    const int hold = ::dup(fd);
    std::FILE* file = hold >= 0 && ::fchmod(fd, mode) == 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!file) {
        error = reason(errno);
        ::unlink(temp.c_str());
        ::close(fd);
        if (hold >= 0) ::close(hold);
        return Replaced::not_created;
    }
    errno = 0;
    bool written = write(file) && std::fflush(file) == 0 && ::fsync(fd) == 0;
    int why = written ? 0 : errno;
    if (std::fclose(file) != 0 && written) {
        written = false;
        why = errno;
    }
    bool changed = false;
    if (written && !put_in_place(temp, target, options.expected && !held.exists, changed)) {
        written = false;
        why = errno;
    }
    if (!written) ::unlink(temp.c_str());
    ::close(hold);
    if (changed) {
        error = changed_by_another;
        return Replaced::changed;
    }
    if (!written) {
        error = reason(why);
        return Replaced::not_written;
    }
    // The rename itself is made durable by syncing the folder.
    sync_folder(folder);
    return Replaced::yes;
}

}  // namespace machine
