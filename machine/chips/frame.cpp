#include "machine/chips/frame.h"

#include <algorithm>
#include <cstring>

#include "machine/chips/render.h"

namespace machine {
namespace {

void convert_rows(const Chips& state, const RowRun& run, uint32_t* pixels, int pitch) {
    if (pitch == screen_width * int(sizeof(uint32_t))) {
        render_rows(state, pixels, run.first, run.count);
        return;
    }
    for (int y = run.first; y < run.first + run.count; ++y) {
        render_rows(state, pixels, y, 1);
        pixels = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pixels) + pitch);
    }
}

}  // namespace

bool Frame::update(const Chips& state) {
    convert_ = convert_rows;
    state_ = &state;
    const uint32_t* words = state.planes.words();
    constexpr std::size_t shown = std::size_t(screen_bytes);
    std::array<uint32_t, 16> colours;
    for (int i = 0; i < 16; ++i) {
        const PaletteEntry& e = state.palette.entries[i];
        colours[i] = uint32_t(e.red) << 8 | uint32_t(e.green) << 4 | e.blue;
    }
    changed_.clear();
    if (shown_words_.empty() || colours != shown_colours_) {
        shown_words_.assign(words, words + shown);
        shown_colours_ = colours;
        changed_.push_back({0, screen_height});
    } else {
        for (int y = 0; y < screen_height; ++y) {
            uint32_t* was = shown_words_.data() + y * row_bytes;
            const uint32_t* now = words + y * row_bytes;
            if (std::memcmp(was, now, row_bytes * sizeof(uint32_t)) == 0) continue;
            std::memcpy(was, now, row_bytes * sizeof(uint32_t));
            if (!changed_.empty() && changed_.back().first + changed_.back().count == y)
                ++changed_.back().count;
            else
                changed_.push_back({y, 1});
        }
    }
    return !changed_.empty();
}

}  // namespace machine
