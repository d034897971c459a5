// The image's lock: an exclusive flock on IMAGE.lock beside the file the image's links lead to,
// held by the program that changes the machine and handed down to the programs it runs on it.
#pragma once

#include <string>

namespace machine {

// The descriptor of the lock a parent hands down to its child programs.
inline constexpr const char* lock_fd_variable = "PC98_LOCK_FD";

// The lock of the image at `image`: the descriptor named by PC98_LOCK_FD when it is open on this
// image's lock file and holds its lock, else a new lock. The variable is taken out of the
// environment, and the descriptor is closed when the program runs another. -1 with a message
// when the image is in use by another program or cannot be locked.
int lock_image(const std::string& image, std::string& error);

}  // namespace machine
