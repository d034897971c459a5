// The graphics planes and the GRCG's writes into them.
#include <algorithm>
#include <cstring>

#include "machine/machine.h"
#include "machine/state.h"

namespace machine {
namespace {

constexpr uint32_t offset_mask = plane_bytes - 1;

// Four words of the interleaved planes, one 16-byte store.
using Words4 = uint32_t __attribute__((vector_size(16)));

void store(uint32_t* at, Words4 v) {
    std::memcpy(at, &v, sizeof v);
}
Words4 load(const uint32_t* at) {
    Words4 v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// Only some bits of every word of the run set: read, modify, write.
void blend_words(uint32_t* words, uint32_t n, uint32_t value, uint32_t bits) {
    const Words4 keep = Words4{} + ~bits, set = Words4{} + (value & bits);
    uint32_t i = 0;
    for (; i + 4 <= n; i += 4) store(words + i, (load(words + i) & keep) | set);
    for (; i < n; ++i) words[i] = (words[i] & ~bits) | (value & bits);
}

// A run of whole words goes a step of a vector at a time: a head and a tail step, and aligned
// steps between them, so that only the two ends can straddle a cache line. A run shorter than
// a step takes the narrower steps.
uint32_t first_aligned_step(const uint32_t* words, uintptr_t step_bytes) {
    return uint32_t(-reinterpret_cast<uintptr_t>(words) & (step_bytes - 1)) / 4;
}

void set_words_portable(uint32_t* words, uint32_t n, uint32_t value) {
    if (n < 4) {
        std::fill_n(words, n, value);
        return;
    }
    const Words4 v = Words4{} + value;
    store(words, v);
    for (uint32_t i = first_aligned_step(words, sizeof v); i + 4 <= n; i += 4) store(words + i, v);
    store(words + n - 4, v);
}

#if defined(__x86_64__)
// The same with 32-byte and 64-byte steps, where the host has them: a run of a row then costs
// about what a plain memset of its bytes does. Everything they call is inline, so no vector
// crosses between code built for different hosts.
using Words8 = uint32_t __attribute__((vector_size(32)));
using Words16 = uint32_t __attribute__((vector_size(64)));

[[gnu::target("avx2")]] void set_words_avx2(uint32_t* words, uint32_t n, uint32_t value) {
    if (n < 8) {
        set_words_portable(words, n, value);
        return;
    }
    const Words8 v = Words8{} + value;
    std::memcpy(words, &v, sizeof v);
    for (uint32_t i = first_aligned_step(words, sizeof v); i + 8 <= n; i += 8)
        std::memcpy(words + i, &v, sizeof v);
    std::memcpy(words + n - 8, &v, sizeof v);
}

[[gnu::target("avx512f")]] void set_words_avx512(uint32_t* words, uint32_t n, uint32_t value) {
    if (n < 16) {
        set_words_avx2(words, n, value);
        return;
    }
    const Words16 v = Words16{} + value;
    std::memcpy(words, &v, sizeof v);
    for (uint32_t i = first_aligned_step(words, sizeof v); i + 16 <= n; i += 16)
        std::memcpy(words + i, &v, sizeof v);
    std::memcpy(words + n - 16, &v, sizeof v);
}
#endif

using SetWords = void (*)(uint32_t*, uint32_t, uint32_t);
SetWords widest_set() {
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f")) return set_words_avx512;
    if (__builtin_cpu_supports("avx2")) return set_words_avx2;
#endif
    return set_words_portable;
}

}  // namespace

// Chosen once, before main: no machine exists before then.
void (*const Machine::set_words)(uint32_t*, uint32_t, uint32_t) = widest_set();

void Machine::fill_words(uint32_t* words, uint32_t n, uint32_t value, uint32_t bits) {
    if (bits != ~0u) {
        blend_words(words, n, value, bits);
        return;
    }
    set_words(words, n, value);
}

namespace {

// What a GRCG write of the byte `mask` does to a word: the bits it sets and their values. With
// the GRCG off the byte itself reaches plane 0.
struct WordWrite {
    uint32_t bits;
    uint32_t value;
};
WordWrite grcg_word_write(const Grcg& g, uint8_t mask) {
    if (!g.on()) return {plane_lane(0), mask};
    const uint32_t lanes = g.enabled_lanes();
    // Read-modify-write sets the mask's bits of each tile; tile write sets the tiles whole.
    return {g.read_modify_write() ? lanes & every_lane(mask) : lanes, g.tile_word()};
}

}  // namespace

Plane Planes::plane(int plane) const {
    Plane bytes;
    const int shift = 8 * plane;
    for (int i = 0; i < plane_bytes; ++i) bytes[i] = uint8_t(words_[i] >> shift);
    return bytes;
}

std::array<Plane, 4> Planes::split() const {
    return {plane(0), plane(1), plane(2), plane(3)};
}

void Planes::set_plane(int plane, const Plane& bytes) {
    for (int i = 0; i < plane_bytes; ++i) set_byte(plane, i, bytes[i]);
}

void Machine::plane_access() {
    plane_service();
    if (state_->mouse.shown()) [[unlikely]]
        ++state_->bracket_violations;
}

void Machine::grcg_apply(uint32_t offset, uint8_t mask) {
    State& s = *state_;
    const WordWrite write = grcg_word_write(s.grcg, mask);
    uint32_t& word = s.planes.words()[offset & offset_mask];
    word = (word & ~write.bits) | (write.value & write.bits);
    s.screen_changed = true;
}

uint8_t Machine::vram_read(int plane, uint16_t offset) {
    plane_access();
    return state_->planes.byte(plane & 3, offset & offset_mask);
}

// With the GRCG on a write acts through it, whichever plane's segment it goes to.
void Machine::vram_write(int plane, uint16_t offset, uint8_t value) {
    plane_access();
    if (state_->grcg.on()) {
        grcg_apply(offset, value);
        return;
    }
    state_->planes.set_byte(plane & 3, offset & offset_mask, value);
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
    const uint32_t start = offset & offset_mask;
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
    const WordWrite write = grcg_word_write(s.grcg, mask);
    uint32_t* words = s.planes.words();
    fill_words(words + start, first_run, write.value, write.bits);
    fill_words(words, total - first_run, write.value, write.bits);
}

}  // namespace machine
