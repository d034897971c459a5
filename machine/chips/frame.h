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
        convert_(*this, run, pixels, pitch);
    }

    // Compares the screen shown (the planes or the packed screen) and its palette with those of
    // the last update and returns whether any row differs. A change of the screen shown changes
    // every row.
    bool update(const Chips& state);
    // The next update finds every row changed, as for a front end that has shown nothing yet.
    void forget() {
        shown_words_.clear();
        shown_packed_.clear();
    }

  private:
    static void convert_rows(const Frame& frame, const RowRun& run, uint32_t* pixels, int pitch);
    void update_planes(const Chips& state);
    void update_packed(const Chips& state);
    void add_row(int y);

    void (*convert_)(const Frame&, const RowRun&, uint32_t*, int) = nullptr;
    const Chips* state_ = nullptr;
    std::vector<RowRun> changed_;
    ScreenMode shown_screen_ = ScreenMode::colours16;
    std::vector<uint32_t> shown_words_;  // the planes' words of the shown rows
    std::array<uint32_t, 16> shown_colours_{};
    std::vector<uint8_t> shown_packed_;  // the packed screen's shown bytes
    std::array<uint64_t, screen_height> shown_row_writes_{};
    std::array<uint32_t, 256> colours256_{};  // the 256 entries shown, as 0xffRRGGBB
};

}  // namespace machine
