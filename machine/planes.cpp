// The graphics planes and the GRCG's writes into them.
#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "machine/machine.h"
#include "machine/state.h"

namespace machine {
namespace {

constexpr uint32_t offset_mask = plane_bytes - 1;

// Four words of the interleaved planes, one 16-byte store.
using Words4 = uint32_t __attribute__((vector_size(16)));
constexpr uint32_t words_per_step = 8;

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

// A run of whole words goes a step of eight words at a time: a head and a tail step, and
// aligned steps between them, so that only the two ends can straddle a cache line.
uint32_t first_aligned_step(const uint32_t* words) {
    return uint32_t(-reinterpret_cast<uintptr_t>(words) & 31) / 4;
}

void fill_words_portable(uint32_t* words, uint32_t n, uint32_t value, uint32_t bits) {
    if (bits != ~0u) {
        blend_words(words, n, value, bits);
        return;
    }
    if (n < words_per_step) {
        std::fill_n(words, n, value);
        return;
    }
    const Words4 v = Words4{} + value;
    store(words, v);
    store(words + 4, v);
    for (uint32_t i = first_aligned_step(words); i + words_per_step <= n; i += words_per_step) {
        store(words + i, v);
        store(words + i + 4, v);
    }
    store(words + n - 8, v);
    store(words + n - 4, v);
}

#if defined(__x86_64__)
// The same with one 32-byte store a step, where the host has them: a long run then costs
// about what a plain memset of its bytes does. Everything it calls is inline, so no vector
// crosses between code built for different hosts.
using Words8 = uint32_t __attribute__((vector_size(32)));
[[gnu::target("avx2")]] void fill_words_avx2(uint32_t* words, uint32_t n, uint32_t value,
                                             uint32_t bits) {
    if (bits != ~0u || n < words_per_step) {
        fill_words_portable(words, n, value, bits);
        return;
    }
    const Words8 v = Words8{} + value;
    std::memcpy(words, &v, sizeof v);
    for (uint32_t i = first_aligned_step(words); i + words_per_step <= n; i += words_per_step)
        std::memcpy(words + i, &v, sizeof v);
    std::memcpy(words + n - words_per_step, &v, sizeof v);
}
#endif

using FillWords = void (*)(uint32_t*, uint32_t, uint32_t, uint32_t);
FillWords widest_fill() {
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return fill_words_avx2;
#endif
    return fill_words_portable;
}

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

// Chosen once, before main: no machine exists before then.
FillWords Machine::fill_words = widest_fill();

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

// Out of line: the drawing case may only have been dropped by state(), so it is worked out
// again first; the rest counts its violations and delivers retraces.
void Machine::grcg_write_general(uint16_t offset, uint8_t mask) {
    update_drawing_case();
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
    update_drawing_case();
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

namespace {

// One plane's bytes out of the words and back, sixteen offsets at a time where the host has
// SSE2 (every x86-64 does), else one at a time.
void copy_plane_out(const uint32_t* words, int shift, uint8_t* dst, uint32_t n) {
    uint32_t i = 0;
#if defined(__SSE2__)
    const __m128i count = _mm_cvtsi32_si128(shift), low_byte = _mm_set1_epi32(0xff);
    auto lane = [&](uint32_t at) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + at));
        return _mm_and_si128(_mm_srl_epi32(w, count), low_byte);
    };
    auto sixteen = [&](uint32_t at) {
        const __m128i low = _mm_packs_epi32(lane(at), lane(at + 4));
        const __m128i high = _mm_packs_epi32(lane(at + 8), lane(at + 12));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + at), _mm_packus_epi16(low, high));
    };
    if (n >= 16) {
        for (; i + 16 <= n; i += 16) sixteen(i);
        if (i < n) sixteen(n - 16);  // the last sixteen again, covering the rest
        return;
    }
#endif
    for (; i < n; ++i) dst[i] = uint8_t(words[i] >> shift);
}

void copy_plane_in(uint32_t* words, int shift, const uint8_t* src, uint32_t n) {
    const uint32_t keep = ~(0xffu << shift);
    uint32_t i = 0;
#if defined(__SSE2__)
    const __m128i count = _mm_cvtsi32_si128(shift), kept = _mm_set1_epi32(int32_t(keep));
    const __m128i zero = _mm_setzero_si128();
    auto put = [&](uint32_t at, __m128i bytes) {
        __m128i* to = reinterpret_cast<__m128i*>(words + at);
        const __m128i old = _mm_and_si128(_mm_loadu_si128(to), kept);
        _mm_storeu_si128(to, _mm_or_si128(old, _mm_sll_epi32(bytes, count)));
    };
    auto sixteen = [&](uint32_t at) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + at));
        const __m128i low = _mm_unpacklo_epi8(bytes, zero), high = _mm_unpackhi_epi8(bytes, zero);
        put(at, _mm_unpacklo_epi16(low, zero));
        put(at + 4, _mm_unpackhi_epi16(low, zero));
        put(at + 8, _mm_unpacklo_epi16(high, zero));
        put(at + 12, _mm_unpackhi_epi16(high, zero));
    };
    if (n >= 16) {
        // Writing a byte twice leaves it the same, so the last sixteen may overlap.
        for (; i + 16 <= n; i += 16) sixteen(i);
        if (i < n) sixteen(n - 16);
        return;
    }
#endif
    for (; i < n; ++i) words[i] = (words[i] & keep) | uint32_t(src[i]) << shift;
}

}  // namespace

// A run past the end of the plane goes on at its start.
void Machine::vram_copy_out(int plane, uint16_t offset, uint8_t* dst, uint16_t count) {
    plane_access();
    const uint32_t* words = state_->planes.words();
    const int shift = 8 * (plane & 3);
    const uint32_t start = offset & offset_mask;
    const uint32_t first_run = std::min<uint32_t>(count, plane_bytes - start);
    copy_plane_out(words + start, shift, dst, first_run);
    for (uint32_t i = first_run; i < count; ++i)
        dst[i] = uint8_t(words[(start + i) & offset_mask] >> shift);
}

void Machine::vram_copy_in(int plane, uint16_t offset, const uint8_t* src, uint16_t count) {
    plane_access();
    uint32_t* words = state_->planes.words();
    const int shift = 8 * (plane & 3);
    const uint32_t start = offset & offset_mask;
    const uint32_t first_run = std::min<uint32_t>(count, plane_bytes - start);
    copy_plane_in(words + start, shift, src, first_run);
    for (uint32_t i = first_run; i < count; ++i) {
        uint32_t& word = words[(start + i) & offset_mask];
        word = (word & ~(0xffu << shift)) | uint32_t(src[i]) << shift;
    }
    state_->screen_changed = true;
}

}  // namespace machine
