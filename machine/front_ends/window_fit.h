// Where the 640 x 400 screen goes in a window: at the largest whole scale that fits, centred,
// so that every screen pixel stays a sharp square. Sizes are in device pixels; a new window's
// place on its display is in points.
#pragma once

#include <algorithm>
#include <cmath>

#include "machine/chips/screen.h"

namespace machine {

// The largest whole scale at which the screen fits `width` x `height`, at least 1.
constexpr int fitting_scale(int width, int height) {
    return std::max(1, std::min(width / screen_width, height / screen_height));
}

// The picture's top-left and scale in an output of `width` x `height`.
struct Placement {
    int x = 0, y = 0, scale = 1;
    bool operator==(const Placement&) const = default;
};
constexpr Placement place_screen(int width, int height) {
    const int scale = fitting_scale(width, height);
    return {(width - screen_width * scale) / 2, (height - screen_height * scale) / 2, scale};
}

// The screen pixel shown at output pixel (x, y); outside the picture, the nearest on its edge.
struct ScreenPixel {
    int x = 0, y = 0;
    bool operator==(const ScreenPixel&) const = default;
};
constexpr ScreenPixel screen_pixel_at(const Placement& p, int x, int y) {
    auto along = [&](int at, int from, int size) {
        const int d = at - from;
        return std::clamp(d < 0 ? -1 : d / p.scale, 0, size - 1);
    };
    return {along(x, p.x, screen_width), along(y, p.y, screen_height)};
}

// An area of a display and the borders and title bar a window manager puts around a window,
// in points.
struct Area {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Area&) const = default;
};
struct WindowFrame {
    int top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const WindowFrame&) const = default;
};

// A new window: its place and size (of the part inside its frame), its least size, and the
// scale it opens at, the asked one or, for 0, the largest whole scale at which the window with
// its frame fits the usable area. It never comes out of that area with its frame, and is centred
// in it. `density` is device pixels a point.
struct WindowPlace {
    Area window;
    int least_width = 0, least_height = 0;
    int scale = 1;
    bool operator==(const WindowPlace&) const = default;
};
inline WindowPlace place_window(const Area& usable, const WindowFrame& frame, int asked_scale,
                                double density) {
    const int room_width = std::max(1, usable.width - frame.left - frame.right);
    const int room_height = std::max(1, usable.height - frame.top - frame.bottom);
    const int scale = asked_scale > 0
                          ? asked_scale
                          : fitting_scale(int(room_width * density), int(room_height * density));
    auto points = [&](int device, int room) {
        return std::min(int(std::ceil(device / density)), room);
    };
    WindowPlace place;
    place.scale = scale;
    place.window.width = points(screen_width * scale, room_width);
    place.window.height = points(screen_height * scale, room_height);
    place.window.x = usable.x + frame.left + (room_width - place.window.width) / 2;
    place.window.y = usable.y + frame.top + (room_height - place.window.height) / 2;
    place.least_width = points(screen_width, room_width);
    place.least_height = points(screen_height, room_height);
    return place;
}

}  // namespace machine
