// The frame a window manager will put around a window, asked for before the window is shown so
// that it opens at a size that fits with its frame: the request of the X desktops
// (_NET_REQUEST_FRAME_EXTENTS), made only where the window manager says it answers it. Part of
// the sdl module; it reaches X through the library SDL opened.
#pragma once

#include <SDL.h>

#include <optional>

#include "machine/front_ends/window_fit.h"

namespace machine {

class FrameRequest {
  public:
    // Asks for the hidden window's frame; nothing is asked off X or without such a manager.
    explicit FrameRequest(SDL_Window* window);
    ~FrameRequest();
    FrameRequest(const FrameRequest&) = delete;
    FrameRequest& operator=(const FrameRequest&) = delete;

    bool asked() const { return asked_; }
    // The frame, once the window manager has put it on the window.
    std::optional<WindowFrame> answer() const;

  private:
    void* x11_ = nullptr;
    void* display_ = nullptr;
    unsigned long window_ = 0;
    unsigned long extents_atom_ = 0;
    bool asked_ = false;
};

}  // namespace machine
