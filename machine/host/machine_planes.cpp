// The Machine's plane calls: each counts as an access and reaches the planes through the GRCG.
#include <algorithm>

#include "machine/chips/block_copies.h"
#include "machine/host/machine.h"
#include "machine/host/state.h"

namespace machine {

void Machine::plane_access() {
    plane_service();
    if (state_->mouse.shown()) [[unlikely]]
        ++state_->bracket_violations;
}

void Machine::grcg_apply(uint32_t offset, uint8_t mask) {
    State& s = *state_;
    const WordWrite write = s.grcg.word_write(mask);
    uint32_t& word = s.planes.words()[offset & plane_offset_mask];
    word = (word & ~write.bits) | (write.value & write.bits);
    s.screen_changed = true;
}

uint8_t Machine::vram_read(int plane, uint16_t offset) {
    plane_access();
    return state_->planes.byte(plane & 3, offset & plane_offset_mask);
}

void Machine::vram_write(int plane, uint16_t offset, uint8_t value) {
    plane_access();
    plane_store(plane, offset, value);
}

// With the GRCG on a write acts through it, whichever plane's segment it goes to.
void Machine::plane_store(int plane, uint32_t offset, uint8_t value) {
    if (state_->grcg.on()) {
        grcg_apply(offset, value);
        return;
    }
    state_->planes.set_byte(plane & 3, offset & plane_offset_mask, value);
    state_->screen_changed = true;
}

// Out of line: in the drawing case a retrace has fallen due; else the case may only have been
// dropped by state(), so it is worked out again. The rest
// counts its violations and delivers retraces.
void Machine::drawing_service() {
    if (drawing_case_ && retrace_due_.load(std::memory_order_relaxed)) service();
    update_drawing_case();
}

void Machine::grcg_write_general(uint16_t offset, uint8_t mask) {
    drawing_service();
    if (drawing_case_) {
        grcg_write(offset, mask);
        return;
    }
    plane_service();
    State& s = *state_;
    if (s.mouse.shown()) ++s.bracket_violations;
    if (!s.grcg.on()) ++s.bracket_violations;
    grcg_apply(offset, mask);
}

void Machine::grcg_fill_general(uint16_t offset, uint8_t mask, uint16_t count) {
    drawing_service();
    const uint32_t start = offset & plane_offset_mask;
    if (drawing_case_ && start + count <= plane_bytes) {
        grcg_fill(offset, mask, count);
        return;
    }
    plane_service();
    State& s = *state_;
    if (s.mouse.shown()) ++s.bracket_violations;
    if (!s.grcg.on()) ++s.bracket_violations;
    if (count == 0) return;
    s.screen_changed = true;
    // Every kind of write gives the same result when repeated, so a span longer than the plane
    // is a span of the whole plane; a span past the end goes on at the plane's start.
    const uint32_t total = std::min<uint32_t>(count, plane_bytes);
    const uint32_t first_run = std::min<uint32_t>(total, plane_bytes - start);
    const WordWrite write = s.grcg.word_write(mask);
    uint32_t* words = s.planes.words();
    fill_words(words + start, first_run, write.value, write.bits);
    fill_words(words, total - first_run, write.value, write.bits);
}

// Byte by byte, each write with its own checks, once the drawing case is worked out again.
void Machine::grcg_write_row_general(uint16_t offset, const uint8_t* masks, uint16_t count) {
    drawing_service();
    const uint32_t start = offset & plane_offset_mask;
    if (drawing_case_ && start + count <= plane_bytes) {
        grcg_write_row(offset, masks, count);
        return;
    }
    for (uint16_t i = 0; i < count; ++i) grcg_write(uint16_t(offset + i), masks[i]);
}

// In the drawing case the whole box is one fill, and a retrace that falls due meanwhile is
// handed over by the next call. Otherwise each row makes the calls of its own, each with its
// checks.
void Machine::grcg_fill_span_rows(uint16_t offset, uint16_t count, uint16_t rows, SpanMasks masks) {
    if (count == 0 || rows == 0) return;
    const uint32_t start = offset & plane_offset_mask;
    const bool inside = start + uint32_t(rows - 1) * row_bytes + count <= plane_bytes;
    if (!drawing_case_ || retrace_due_.load(std::memory_order_relaxed)) drawing_service();
    if (drawing_case_ && inside) {
        fill_span_rows(*planes_, start, count, rows, drawing_tiles_, masks);
        return;
    }
    for (uint32_t row = 0; row < rows; ++row) {
        const auto at = uint16_t(offset + row * row_bytes);
        if (count == 1) {
            grcg_write(at, masks.first & masks.last);
            continue;
        }
        grcg_write(at, masks.first);
        if (count > 2) grcg_fill(uint16_t(at + 1), masks.middle, uint16_t(count - 2));
        if (masks.last) grcg_write(uint16_t(at + count - 1), masks.last);
    }
}

void Machine::vram_copy_out(uint16_t offset, uint8_t* dst, uint16_t count) {
    plane_access();
    copy_area_out(state_->planes, offset, count, 1, dst);
}

void Machine::vram_copy_in(uint16_t offset, const uint8_t* src, uint16_t count) {
    plane_access();
    copy_area_in(state_->planes, offset, count, 1, src);
    state_->screen_changed = true;
}

// Each row counts as one access, as a copy of its own would; a retrace due is handed over first.
void Machine::plane_accesses(uint32_t n) {
    if (n == 0) return;
    if (!planes_skip_clock_) {
        if (plane_calls_until_service_ < n) {
            plane_calls_until_service_ = plane_calls_per_service - 1;
            service();
        } else {
            plane_calls_until_service_ -= n;
        }
    }
    if (state_->mouse.shown()) [[unlikely]]
        state_->bracket_violations += n;
}

void Machine::vram_copy_area_out(uint16_t offset, uint16_t count, uint16_t rows, uint8_t* dst) {
    plane_accesses(rows);
    copy_area_out(state_->planes, offset, count, rows, dst);
}

void Machine::vram_copy_area_in(uint16_t offset, uint16_t count, uint16_t rows,
                                const uint8_t* src) {
    plane_accesses(rows);
    copy_area_in(state_->planes, offset, count, rows, src);
    state_->screen_changed = true;
}

}  // namespace machine
