// What a front end gives the machine: a pointer, host input and a place to show the screen.
//
// The machine calls `pump` at every keyboard check and mouse poll, `pointer` at every mouse poll
// when `has_pointer`, `present` at the retrace rate while planes or palette changed, and `wait`
// when a poll with the real clock finds nothing new. A front end shows the mouse driver's cursor
// itself while the driver shows it; it never draws into the planes.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "machine/chips/frame.h"
#include "machine/chips/keyboard.h"
#include "machine/chips/screen.h"
#include "machine/front_ends/pointer_queue.h"

namespace machine {

class FrontEnd {
  public:
    virtual ~FrontEnd() = default;
    virtual bool has_pointer() const = 0;
    // The reading of one mouse poll; a front end of a host pointer keeps every transition for
    // a reading of its own (PointerQueue).
    virtual PointerSample pointer() = 0;
    // Takes the host's pending events; keys go into `keys` as PC-9801 codes, and a request to
    // close the window puts key_escape.
    virtual void pump(KeyBuffer& keys) = 0;
    // True when `present` is to be given the picture. The machine then presents only when rows
    // of it differ from the last present, and the frame names them.
    virtual bool shows_screen() const = 0;
    // Shows the screen; the frame names changed rows only to a front end that shows the screen.
    virtual void present(const Frame& frame) = 0;
    // True once after the front end lost what it showed (a window's pixels made new): the
    // machine then presents every row again.
    virtual bool lost_picture() { return false; }
    // The mouse driver's cursor was shown or hidden.
    virtual void show_cursor(bool shown) = 0;
    // Returns at `deadline` or earlier when host input arrives.
    virtual void wait(std::chrono::steady_clock::time_point deadline) = 0;
    // Names what the program works on, as UTF-8; a front end without a window ignores it.
    virtual void set_title(const std::string&) {}
    // The program rang the bell; a front end with a window shows it on the desktop.
    virtual void bell() {}
};

// How a front end is started.
struct FrontEndOptions {
    int scale = 0;  // window scale of the sdl front end; 0: the largest that fits the display
};

// Makes a front end; null with `error` set when it cannot start.
using FrontEndMaker = std::unique_ptr<FrontEnd> (*)(const FrontEndOptions& options,
                                                    std::string& error);
struct FrontEndEntry {
    const char* name;
    FrontEndMaker make;
};
std::span<const FrontEndEntry> front_ends();
// Null with `error` naming the front end when the name is unknown or it cannot start.
std::unique_ptr<FrontEnd> make_front_end(const std::string& name, const FrontEndOptions& options,
                                         std::string& error);

// No window and no pointer; waiting sleeps.
std::unique_ptr<FrontEnd> make_none(const FrontEndOptions& options, std::string& error);

}  // namespace machine
