// Which rows of the screen changed since the last present, and their conversion to pixels,
// which a front end writes straight into what it uploads. The conversion is reached through a
// pointer, so that a front end in a library of its own needs nothing of the machine's code.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "machine/chips/chips.h"
#include "machine/chips/screen.h"

namespace machine {

// Rows [first, first + count) of the screen.
struct RowRun {
    int first = 0, count = 0;
    bool operator==(const RowRun&) const = default;
};

class Frame {
  public:
    // The rows that changed at the last update, in order.
    std::span<const RowRun> changed() const { return changed_; }
    // Writes the rows of `run` into `pixels`, `pitch` bytes from row to row, as 0xffRRGGBB
    // through the palette; valid until the machine's next call after an update.
    void convert(const RowRun& run, uint32_t* pixels, int pitch) const {
        convert_(*state_, run, pixels, pitch);
    }

    // Compares the planes and the palette with those of the last update and returns whether
    // any row differs.
    bool update(const Chips& state);
    // The next update finds every row changed, as for a front end that has shown nothing yet.
    void forget() { shown_words_.clear(); }

  private:
    void (*convert_)(const Chips&, const RowRun&, uint32_t*, int) = nullptr;
    const Chips* state_ = nullptr;
    std::vector<RowRun> changed_;
    std::vector<uint32_t> shown_words_;  // the planes' words of the shown rows
    std::array<uint32_t, 16> shown_colours_{};
};

}  // namespace machine
