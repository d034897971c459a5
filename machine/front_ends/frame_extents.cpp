/*
 * Asks an X11 window manager to put its frame sizes on a still hidden window, then reads them back
 * from a property of that window. The constructor sends the request and sets `asked_` only if it
 * went out; `answer` can then be called repeatedly and gives nothing until all four sizes are
 * there. Xlib functions are looked up by name at run time through SDL. Without SDL's X11 driver,
 * nothing is ever asked.
 */
#include "machine/front_ends/frame_extents.h"

#include <SDL_syswm.h>

namespace machine {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

using InternAtom = Atom (*)(Display*, const char*, Bool);
using GetWindowProperty = int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*,
                                  unsigned long*, unsigned long*, unsigned char**);
using Free = int (*)(void*);
using SendEvent = Status (*)(Display*, Window, Bool, long, XEvent*);
using Flush = int (*)(Display*);

template <class F>
F function(void* library, const char* name) {
    return reinterpret_cast<F>(SDL_LoadFunction(library, name));
}

// The longs of a property of `window` of type `type`, at most `most` of them; 0 when it has none.
unsigned long property(void* x11, Display* display, Window window, Atom name, Atom type, long most,
                       long* values) {
    const auto get = function<GetWindowProperty>(x11, "XGetWindowProperty");
    const auto release = function<Free>(x11, "XFree");
    if (!get || !release) return 0;
    Atom found_type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (get(display, window, name, 0, most, False, type, &found_type, &format, &count, &after,
            &data) != Success)
        return 0;
    if (format != 32 || found_type != type) count = 0;
    // Xlib hands over format 32 items as C longs, 8 bytes each on 64-bit Linux, so they are not
    // read as 32-bit integers. The limit `most` in the request keeps `count` within `values`.
    for (unsigned long i = 0; i < count; ++i) values[i] = reinterpret_cast<long*>(data)[i];
    // Xlib may allocate data even for an empty property, so it is released when the count is 0
    // too.
    if (data) release(data);
    return count;
}

constexpr Atom atom_type = 4;      // XA_ATOM
constexpr Atom cardinal_type = 6;  // XA_CARDINAL

}  // namespace

FrameRequest::FrameRequest(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    x11_ = SDL_LoadObject("libX11.so.6");
    if (!x11_) return;
    Display* display = info.info.x11.display;
    display_ = display;
    window_ = info.info.x11.window;
    const auto intern = function<InternAtom>(x11_, "XInternAtom");
    const auto send = function<SendEvent>(x11_, "XSendEvent");
    const auto flush = function<Flush>(x11_, "XFlush");
    if (!intern || !send || !flush) return;
    extents_atom_ = intern(display, "_NET_FRAME_EXTENTS", False);
    const Atom request = intern(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    const Window root = DefaultRootWindow(display);
    long supported[1024];
    const unsigned long count = property(
        x11_, display, root, intern(display, "_NET_SUPPORTED", False), atom_type, 1024, supported);
    bool offered = false;
    // A list longer than 1024 atoms is cut there, and a request beyond the cut counts as not
    // offered.
    for (unsigned long i = 0; i < count; ++i) offered = offered || Atom(supported[i]) == request;
    if (!offered) return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window_;
    event.xclient.message_type = request;
    event.xclient.format = 32;
    asked_ =
        send(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event) != 0;
    // XSendEvent only buffers the message; unflushed, it could stay there while the caller sleeps
    // waiting for the answer.
    flush(display);
}

FrameRequest::~FrameRequest() {
    if (x11_) SDL_UnloadObject(x11_);
}

std::optional<WindowFrame> FrameRequest::answer() const {
    if (!asked_) return std::nullopt;
    long extents[4];  // left, right, top, bottom
    if (property(x11_, static_cast<Display*>(display_), window_, extents_atom_, cardinal_type, 4,
                 extents) != 4)
        return std::nullopt;
    // Reordered to top, left, bottom, right: a property of 1, 2, 30, 4 gives {30, 1, 4, 2}.
    return WindowFrame{int(extents[2]), int(extents[0]), int(extents[3]), int(extents[1])};
}
#else
FrameRequest::FrameRequest(SDL_Window*) {}
FrameRequest::~FrameRequest() {}
std::optional<WindowFrame> FrameRequest::answer() const {
    return std::nullopt;
}
#endif

}  // namespace machine
