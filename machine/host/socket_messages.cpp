/*
 * Frames messages on a stream socket, which keeps no boundaries of its own. Sending and receiving
 * loop until each counted part has gone through whole, the length before the body. The word
 * functions return views into the caller's bytes, not copies.
 */
#include "machine/host/socket_messages.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace machine {
namespace {

bool send_all(int fd, const char* bytes, std::size_t n) {
    while (n > 0) {
        const ssize_t sent = ::send(fd, bytes, n, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        bytes += sent;
        n -= std::size_t(sent);
    }
    return true;
}

bool receive_all(int fd, char* bytes, std::size_t n) {
    while (n > 0) {
        const ssize_t got = ::recv(fd, bytes, n, 0);
        if (got < 0 && errno == EINTR) continue;
        // Zero means the other end closed the stream, a failure here because bytes were still
        // expected.
        if (got <= 0) return false;
        bytes += got;
        n -= std::size_t(got);
    }
    return true;
}

}  // namespace

bool send_message(int fd, std::string_view message) {
    if (message.size() > largest_message) return false;
    std::array<char, 4> length{};
    // A size of 300 is 0x12c and goes out as 2c 01 00 00, whatever the host's byte order.
    for (int i = 0; i < 4; ++i) length[i] = char(uint8_t(message.size() >> (8 * i)));
    return send_all(fd, length.data(), length.size()) &&
           send_all(fd, message.data(), message.size());
}

bool receive_message(int fd, std::string& message) {
    std::array<char, 4> length{};
    if (!receive_all(fd, length.data(), length.size())) return false;
    std::size_t n = 0;
    for (int i = 0; i < 4; ++i) n |= std::size_t(uint8_t(length[i])) << (8 * i);
    // Checked before the resize, so a length past the limit allocates nothing.
    if (n > largest_message) return false;
    message.resize(n);
    return receive_all(fd, message.data(), n);
}

std::string_view message_word(std::string_view message) {
    // The explicit length 2 keeps the NUL in the set, where a plain literal would end at it.
    return message.substr(0, message.find_first_of(std::string_view(" \0", 2)));
}

std::string_view message_rest(std::string_view message) {
    const std::size_t end = message.find_first_of(std::string_view(" \0", 2));
    return end == std::string_view::npos ? std::string_view() : message.substr(end + 1);
}

int connect_socket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for its ending zero, which the zeroed address supplies.
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, path.data(), path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // close may change errno, and the caller needs connect's reason.
        const int why = errno;
        ::close(fd);
        errno = why;
        return -1;
    }
    return fd;
}

}  // namespace machine
