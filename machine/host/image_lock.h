// The right to change a machine image. A program holds it by the image's lock: an exclusive
// flock on IMAGE.lock beside the file the image's links lead to, joined by a name in the
// kernel's abstract socket space that no removal of that file reaches. Or it holds it by the
// grant of the program that runs it on its machine (child_session.h), over the socket that
// PC98_LOCK_SOCKET names: the parent keeps its lock and writes the image for it.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace machine {

// The socket of the parent that grants the right to the programs it runs.
inline constexpr const char* lock_socket_variable = "PC98_LOCK_SOCKET";

// The process that serves a session's socket: its folder is named pc98-PID-XXXXXX; 0 for any
// other name.
pid_t session_process(const std::string& socket);

// What names an image to a parent's socket: the device and inode of the folder of the file its
// links lead to, and that file's name. Empty when the folder cannot be reached.
std::string image_key(const std::string& image);

class ImageRight {
  public:
    // The right on `image` for `program`: granted by the parent that PC98_LOCK_SOCKET names when
    // it holds this image (waiting, with a word on the standard error stream, while another of
    // its programs has it), else the image's lock. The variable is taken out of the
    // environment. Null with a message when the image is in use by another program, has a
    // second name (a hard link), or cannot be locked.
    static std::unique_ptr<ImageRight> take(const std::string& program, const std::string& image,
                                            std::string& error);
    ~ImageRight();
    ImageRight(const ImageRight&) = delete;
    ImageRight& operator=(const ImageRight&) = delete;

    // Whether it took the lock itself at its start: every program that held the image before
    // has ended then.
    bool took_lock() const { return took_lock_; }
    const std::string& key() const { return key_; }

    // Writes the image's new `bytes`: by `write` while this program holds the lock, else
    // through the parent. A parent that has ended leaves the lock to this program when the
    // image is as this one saw it last; a parent that took its grant back (its shell returned)
    // refuses the write. False with a message when nothing was written.
    bool commit(std::string_view bytes, const std::function<bool(std::string&)>& write,
                std::string& error);

    // The image file as it is now is the one this program saw last (booted from, wrote, read
    // back).
    void saw_image();

  private:
    ImageRight() = default;
    bool lock(std::string& error);
    // The lock, waited for while `parent`, whose grant ended, is still on its way out.
    bool lock_after(pid_t parent, std::string& error);
    bool image_unchanged() const;
    bool image_holds(std::string_view bytes) const;

    std::string image_;   // as named
    std::string target_;  // the file its links lead to
    std::string key_;
    int lock_fd_ = -1;   // the lock file, locked
    int guard_fd_ = -1;  // the abstract name beside it
    int grant_fd_ = -1;  // the connection to the parent that granted the right
    int seen_fd_ = -1;   // the image file seen last, kept open so that its inode stays its own
    pid_t grantor_ = 0;  // the parent's process
    bool took_lock_ = false;
};

}  // namespace machine
