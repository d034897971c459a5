// Messages between a program that holds its machine image and the programs it runs, over a
// local stream socket: each a 32-bit length, low byte first, and that many bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace machine {

// The largest message: a whole machine image and a little more.
inline constexpr std::size_t largest_message = std::size_t(4) << 20;

// Sends one message; false when the other end is gone or the socket failed. Never raises
// SIGPIPE.
bool send_message(int fd, std::string_view message);

// Receives one message into `message`; false at the end of the stream, on an error, or for a
// length past largest_message.
bool receive_message(int fd, std::string& message);

// The word a message starts with, up to its first space or NUL, and what follows that one
// character.
std::string_view message_word(std::string_view message);
std::string_view message_rest(std::string_view message);

// A socket connected to the listening socket at `path`; -1 with errno set when there is none.
int connect_socket(const std::string& path);

}  // namespace machine
