/*
 * Measures each object's frame once from its loaded cels, then clamps the origins asked for
 * against a limit shared by all objects.
 */
#include "kiss/placement.h"

#include <algorithm>

namespace kiss {

Placement::Placement(const Config& config, std::span<const LoadedCel> cels)
    : limit_{config.width, config.height} {
    for (std::size_t i = 0; i < config.cels.size(); ++i) {
        const Cel* cel = cels[i].cel;
        if (!cel) continue;
        const std::size_t object = std::size_t(config.cels[i].object);
        if (object >= frames_.size()) frames_.resize(object + 1);
        Frame& f = frames_[object];
        f.width = std::max(f.width, cel->x_offset + cel->width);
        f.height = std::max(f.height, cel->y_offset + cel->height);
        limit_.width = std::max(limit_.width, f.width);
        limit_.height = std::max(limit_.height, f.height);
    }
}

Position Placement::place(int object, Position origin) const {
    const Frame f = std::size_t(object) < frames_.size() ? frames_[std::size_t(object)] : Frame{};
    // No stored frame exceeds the limit, so its upper bound is not below 0. With limit 448 and
    // frame width 100, x 400 becomes 348.
    return {std::clamp(origin.x, 0, limit_.width - f.width),
            std::clamp(origin.y, 0, limit_.height - f.height)};
}

}  // namespace kiss
