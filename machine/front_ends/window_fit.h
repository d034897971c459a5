// Where the 640 x 400 screen goes in a window: at the largest whole scale that fits, centred,
// so that every screen pixel stays a sharp square. Sizes are in device pixels.
#pragma once

#include <algorithm>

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

}  // namespace machine
