/*
 * Finds the screen rows that differ from a copy kept of the last state seen, and turns runs of
 * rows into 32-bit pixels. An update compares the chips with that copy, refreshes it and gathers
 * the changed rows as runs. Conversion then renders from the chips themselves, through the pointer
 * the update stored, so an update must come first and its Chips must still exist.
 */
#include "machine/chips/frame.h"

#include <algorithm>
#include <cstring>

#include "machine/chips/render.h"

namespace machine {

void Frame::convert_rows(const Frame& frame, const RowRun& run, uint32_t* pixels, int pitch) {
    const Chips& state = *frame.state_;
    auto rows = [&](uint32_t* at, int first, int count) {
        if (frame.shown_screen_ == ScreenMode::colours256)
            render_packed(state.packed.pixels, frame.colours256_, at, first, count);
        else
            render_rows(state, at, first, count);
    };
    // With no padding between rows the whole run is rendered in one call; otherwise each row goes
    // alone, since the pitch is in bytes and must step over the padding.
    if (pitch == screen_width * int(sizeof(uint32_t))) {
        rows(pixels, run.first, run.count);
        return;
    }
    for (int y = run.first; y < run.first + run.count; ++y) {
        rows(pixels, y, 1);
        pixels = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pixels) + pitch);
    }
}

// Extends the last run only when y directly follows it, so callers go down the screen in order:
// rows 3, 4 and 7 give {3, 2} and {7, 1}.
void Frame::add_row(int y) {
    if (!changed_.empty() && changed_.back().first + changed_.back().count == y)
        ++changed_.back().count;
    else
        changed_.push_back({y, 1});
}

bool Frame::update(const Chips& state) {
    convert_ = convert_rows;
    state_ = &state;
    changed_.clear();
    if (state.crt.screen() != shown_screen_) {
        forget();
        shown_screen_ = state.crt.screen();
    }
    if (shown_screen_ == ScreenMode::colours256)
        update_packed(state);
    else
        update_planes(state);
    return !changed_.empty();
}

void Frame::update_planes(const Chips& state) {
    const uint32_t* words = state.planes.words();
    constexpr std::size_t shown = std::size_t(screen_bytes);
    std::array<uint32_t, 16> colours;
    for (int i = 0; i < 16; ++i) {
        const PaletteEntry& e = state.palette.entries[i];
        colours[i] = uint32_t(e.red) << 8 | uint32_t(e.green) << 4 | e.blue;
    }
    // A changed colour can alter rows whose words are equal, so the whole screen counts as one
    // run.
    if (shown_words_.empty() || colours != shown_colours_) {
        shown_words_.assign(words, words + shown);
        shown_colours_ = colours;
        changed_.push_back({0, screen_height});
        return;
    }
    for (int y = 0; y < screen_height; ++y) {
        uint32_t* was = shown_words_.data() + y * row_bytes;
        const uint32_t* now = words + y * row_bytes;
        if (std::memcmp(was, now, row_bytes * sizeof(uint32_t)) == 0) continue;
        std::memcpy(was, now, row_bytes * sizeof(uint32_t));
        add_row(y);
    }
}

// Only the rows written since the last update can differ; of them, those whose bytes do.
void Frame::update_packed(const Chips& state) {
    const uint8_t* bytes = state.packed.pixels.bytes().data();
    const std::array<uint32_t, 256> colours = colours_of(state.palette.entries256);
    if (shown_packed_.empty() || colours != colours256_) {
        shown_packed_.assign(bytes, bytes + packed_bytes);
        shown_row_writes_ = state.packed.row_writes;
        colours256_ = colours;
        changed_.push_back({0, screen_height});
        return;
    }
    for (int y = 0; y < screen_height; ++y) {
        if (state.packed.row_writes[y] == shown_row_writes_[y]) continue;
        // Recorded even if the bytes prove equal, so an unchanged row is not compared again until
        // its next write.
        shown_row_writes_[y] = state.packed.row_writes[y];
        uint8_t* was = shown_packed_.data() + std::size_t(y) * packed_row_bytes;
        const uint8_t* now = bytes + std::size_t(y) * packed_row_bytes;
        if (std::memcmp(was, now, packed_row_bytes) == 0) continue;
        std::memcpy(was, now, packed_row_bytes);
        add_row(y);
    }
}

}  // namespace machine
