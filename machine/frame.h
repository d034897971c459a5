// The screen as a front end shows it: 640 x 400 pixels through the palette, kept by the machine
// and converted again only where the planes or the palette changed since the last present.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "machine/machine.h"

namespace machine {

struct State;

// Rows [first, first + count) of the screen.
struct RowRun {
    int first = 0, count = 0;
    bool operator==(const RowRun&) const = default;
};

class Frame {
  public:
    // 0xAARRGGBB, row after row; null until the first update.
    const uint32_t* pixels() const { return pixels_.empty() ? nullptr : pixels_.data(); }
    // The rows the last update converted, in order.
    std::span<const RowRun> changed() const { return changed_; }

    // Compares the planes and the palette with those of the last update, converts the rows
    // that differ and returns whether there were any.
    bool update(const State& state);
    // The next update converts every row, as for a front end that has shown nothing yet.
    void forget() { shown_words_.clear(); }

  private:
    std::vector<uint32_t> pixels_;
    std::vector<RowRun> changed_;
    std::vector<uint32_t> shown_words_;  // the planes' words of the shown rows
    std::array<uint32_t, 16> shown_colours_{};
};

}  // namespace machine
