#include "machine/host/image_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "machine/dos/console.h"
#include "machine/host/replace_file.h"
#include "machine/host/socket_messages.h"

namespace machine {
namespace {

namespace fs = std::filesystem;

std::string folder_of(const std::string& path) {
    const fs::path folder = fs::path(path).parent_path();
    return folder.empty() ? "." : folder.string();
}

std::string in_use(const std::string& image) {
    return "machine image " + image + " is in use by another program";
}

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

ucred peer(int fd) {
    ucred credentials{0, uid_t(-1), gid_t(-1)};
    socklen_t size = sizeof credentials;
    ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size);
    return credentials;
}

uid_t peer_uid(int fd) {
    return peer(fd).uid;
}

// Whether the process `pid` is on its way out: a killed process lets its lock go only once the
// last of its threads has closed its files, which may come after its sockets have closed and
// after it shows as a zombie.
bool ending(pid_t pid) {
    std::FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!file) return false;
    char line[1024] = {};
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    const char* after_name = read ? std::strrchr(line, ')') : nullptr;
    char state = 0;
    unsigned long flags = 0;
    // state, then ppid, pgrp, session, tty, tpgid, and the kernel's flags
    if (!after_name ||
        std::sscanf(after_name + 1, " %c %*d %*d %*d %*d %*d %lu", &state, &flags) != 2)
        return false;
    constexpr unsigned long exiting = 0x4;  // PF_EXITING
    return state == 'Z' || state == 'X' || (flags & exiting) != 0;
}

// Receiving on `fd` gives up after `seconds`; 0: never.
void receive_within(int fd, int seconds) {
    const timeval bound{seconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
}

// The abstract socket name that stands beside the lock file `lock_path`: the user, its folder's
// device and inode, and a hash of its name.
std::string guard_name(const std::string& lock_path) {
    struct stat folder {};
    if (::stat(folder_of(lock_path).c_str(), &folder) != 0) return "";
    uint64_t hash = 14695981039346656037u;  // FNV-1a
    for (const unsigned char c : fs::path(lock_path).filename().string())
        hash = (hash ^ c) * 1099511628211u;
    char name[100];
    std::snprintf(name, sizeof name, "pc98-image-lock-%u-%llx-%llx-%016llx", unsigned(::geteuid()),
                  static_cast<unsigned long long>(folder.st_dev),
                  static_cast<unsigned long long>(folder.st_ino),
                  static_cast<unsigned long long>(hash));
    return name;
}

sockaddr_un abstract_address(const std::string& name, socklen_t& size) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.data(), name.size());  // sun_path[0] = 0: abstract
    size = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return address;
}

// The abstract name, bound while this program holds the lock; -1 when another program has it.
// It stands when the lock file was removed by hand, so that a program that makes a new one
// still finds the image in use. The name holds the user's number: another user's program could
// only make the image look in use, never write it.
int take_guard(const std::string& lock_path, bool& held_elsewhere) {
    held_elsewhere = false;
    const std::string name = guard_name(lock_path);
    if (name.empty()) return -1;
    socklen_t size = 0;
    const sockaddr_un address = abstract_address(name, size);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), size) == 0) return fd;
    held_elsewhere = errno == EADDRINUSE;
    ::close(fd);
    return -1;
}

// The connection to the parent that PC98_LOCK_SOCKET names when it grants the right on the
// image `key` names; -1 without one, or when it serves another image or took its grants back
// (its lock then says whether it is still there).
// `parent` is the process that serves the socket, where it can be known, ending or not.
int granted(const std::string& program, const std::string& image, const std::string& key,
            pid_t& parent) {
    const char* socket = std::getenv(lock_socket_variable);
    const std::string path = socket ? socket : "";
    ::unsetenv(lock_socket_variable);
    parent = session_process(path);
    if (path.empty() || key.empty()) return -1;
    const int fd = connect_socket(path);
    if (fd < 0) return -1;
    parent = peer(fd).pid;
    std::string reply;
    bool said = false;
    // A parent answers at once, if only to say "wait"; a socket that says nothing is none.
    receive_within(fd, 10);
    if (peer_uid(fd) == ::geteuid() && send_message(fd, "right " + key)) {
        while (receive_message(fd, reply)) {
            const std::string_view word = message_word(reply);
            // Then a write through the parent may wait for its disk, and a grant for another.
            receive_within(fd, 0);
            if (word == "granted") return fd;
            if (word != "wait") break;
            if (!said)
                print_escaped(stderr,
                              "%s: machine image %s is in use by another program run beside this "
                              "one; waiting for it\n",
                              program.c_str(), image.c_str());
            said = true;
        }
    }
    ::close(fd);
    return -1;
}

}  // namespace

pid_t session_process(const std::string& socket) {
    const std::string folder = fs::path(socket).parent_path().filename().string();
    constexpr std::string_view head = "pc98-";
    if (!folder.starts_with(head)) return 0;
    return pid_t(std::strtol(folder.c_str() + head.size(), nullptr, 10));
}

std::string image_key(const std::string& image) {
    const std::string target = link_target(image);
    struct stat folder {};
    if (::stat(folder_of(target).c_str(), &folder) != 0) return "";
    return std::to_string(folder.st_dev) + ":" + std::to_string(folder.st_ino) + ":" +
           fs::path(target).filename().string();
}

std::unique_ptr<ImageRight> ImageRight::take(const std::string& program, const std::string& image,
                                             std::string& error) {
    std::unique_ptr<ImageRight> right(new ImageRight);
    right->image_ = image;
    right->target_ = link_target(image);
    std::error_code ec;
    const fs::path folder = fs::path(right->target_).parent_path();
    if (!folder.empty()) fs::create_directories(folder, ec);
    // A write replaces the file with a new one under the name it came by: a second name would
    // keep the old machine, and have a lock of its own.
    struct stat status {};
    if (::stat(right->target_.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
        status.st_nlink > 1) {
        error = "machine image " + image + " has " + std::to_string(status.st_nlink) +
                " names (hard links), which a write would part; it is left as it is (a "
                "symbolic link can stand for it)";
        return nullptr;
    }
    right->key_ = image_key(image);
    right->grant_fd_ = granted(program, image, right->key_, right->grantor_);
    if (right->grant_fd_ < 0) {
        if (!right->lock_after(right->grantor_, error)) return nullptr;
        right->took_lock_ = true;
    }
    return right;
}

ImageRight::~ImageRight() {
    for (int* fd : {&lock_fd_, &guard_fd_, &grant_fd_, &seen_fd_}) close_fd(*fd);
}

bool ImageRight::lock(std::string& error) {
    const std::string lock_path = target_ + ".lock";
    // The file can be removed or replaced between its opening and its lock; the lock counts
    // only on the file that still has the name.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) {
            error = "machine image " + image_ + " cannot be locked: " + std::strerror(errno);
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            error = in_use(image_);
            return false;
        }
        struct stat held {
        }, named{};
        if (::fstat(fd, &held) == 0 && ::stat(lock_path.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            bool held_elsewhere = false;
            guard_fd_ = take_guard(lock_path, held_elsewhere);
            if (held_elsewhere) {
                ::close(fd);
                error = in_use(image_);
                return false;
            }
            lock_fd_ = fd;
            return true;
        }
        ::close(fd);
    }
    error = "machine image " + image_ + " cannot be locked: its lock file keeps changing";
    return false;
}

bool ImageRight::lock_after(pid_t parent, std::string& error) {
    // A zombie that is never reaped stays one: after two seconds the lock is another's.
    bool locked = lock(error);
    for (int wait = 0; !locked && wait < 200 && parent > 0 && ending(parent); ++wait) {
        ::usleep(10000);
        locked = lock(error);
    }
    if (locked) error.clear();  // what an attempt before said
    return locked;
}

bool ImageRight::image_holds(std::string_view bytes) const {
    std::FILE* file = std::fopen(target_.c_str(), "rb");
    if (!file) return false;
    std::string held(bytes.size() + 1, '\0');
    const std::size_t got = std::fread(held.data(), 1, held.size(), file);
    std::fclose(file);
    return got == bytes.size() && std::string_view(held.data(), got) == bytes;
}

bool ImageRight::image_unchanged() const {
    struct stat now {};
    const bool exists = ::stat(target_.c_str(), &now) == 0;
    if (seen_fd_ < 0) return !exists;
    struct stat seen {};
    return exists && ::fstat(seen_fd_, &seen) == 0 && seen.st_dev == now.st_dev &&
           seen.st_ino == now.st_ino;
}

void ImageRight::saw_image() {
    close_fd(seen_fd_);
    seen_fd_ = ::open(target_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}

bool ImageRight::commit(std::string_view bytes, const std::function<bool(std::string&)>& write,
                        std::string& error) {
    if (grant_fd_ >= 0) {
        std::string reply;
        std::string message("commit");
        message += '\0';
        message += bytes;
        if (send_message(grant_fd_, message) && receive_message(grant_fd_, reply)) {
            if (message_word(reply) == "committed") {
                saw_image();
                return true;
            }
            error = std::string(message_rest(reply));
            return false;
        }
        // The parent took its grant back, or has ended: only then is the lock free.
        close_fd(grant_fd_);
        if (!lock_after(grantor_, error)) {
            error = in_use(image_);
            return false;
        }
        // A parent killed between its write and its answer has written these very bytes.
        if (image_holds(bytes)) {
            saw_image();
            return true;
        }
        if (!image_unchanged()) {
            close_fd(lock_fd_);
            close_fd(guard_fd_);
            error = "machine image " + image_ +
                    " was changed by another program since this one started; it is left as it is";
            return false;
        }
    }
    const bool written = write(error);
    if (written) saw_image();
    return written;
}

}  // namespace machine
