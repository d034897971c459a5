// The graphics planes and the GRCG's writes into them.
#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <tmmintrin.h>
#endif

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

namespace {

// The four planes' bytes of a run of offsets out of the words and back. `bytes` holds them
// plane by plane, `stride` bytes apart; sixteen offsets go at a time where the host has SSE2
// (every x86-64 does), else one at a time.
void planes_out_sse2(const uint32_t* words, uint32_t n, uint8_t* bytes, uint32_t stride) {
    uint32_t i = 0;
#if defined(__SSE2__)
    if (n >= 16) {
        const __m128i low_byte = _mm_set1_epi32(0xff);
        auto sixteen = [&](uint32_t at) {
            __m128i w[4];
            for (int k = 0; k < 4; ++k)
                w[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + at + 4 * k));
            for (int p = 0; p < 4; ++p) {
                const __m128i shift = _mm_cvtsi32_si128(8 * p);
                __m128i lane[4];
                for (int k = 0; k < 4; ++k)
                    lane[k] = _mm_and_si128(_mm_srl_epi32(w[k], shift), low_byte);
                const __m128i low = _mm_packs_epi32(lane[0], lane[1]);
                const __m128i high = _mm_packs_epi32(lane[2], lane[3]);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + p * stride + at),
                                 _mm_packus_epi16(low, high));
            }
        };
        for (; i + 16 <= n; i += 16) sixteen(i);
        if (i < n) sixteen(n - 16);  // the last sixteen again, covering the rest
        return;
    }
#endif
    for (; i < n; ++i)
        for (int p = 0; p < 4; ++p) bytes[p * stride + i] = uint8_t(words[i] >> (8 * p));
}

#if defined(__x86_64__)
// With SSSE3 a byte shuffle gathers each plane's bytes of four words, and a transpose of the
// four gathered vectors gives each plane's sixteen bytes.
[[gnu::target("ssse3")]] void sixteen_out_ssse3(const uint32_t* words, uint8_t* bytes,
                                                uint32_t stride) {
    const __m128i gather = _mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    __m128i v[4];
    for (int k = 0; k < 4; ++k)
        v[k] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(words + 4 * k)),
                                gather);
    const __m128i low01 = _mm_unpacklo_epi32(v[0], v[1]), high01 = _mm_unpackhi_epi32(v[0], v[1]);
    const __m128i low23 = _mm_unpacklo_epi32(v[2], v[3]), high23 = _mm_unpackhi_epi32(v[2], v[3]);
    const __m128i plane[4] = {_mm_unpacklo_epi64(low01, low23), _mm_unpackhi_epi64(low01, low23),
                              _mm_unpacklo_epi64(high01, high23),
                              _mm_unpackhi_epi64(high01, high23)};
    for (int p = 0; p < 4; ++p)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + p * stride), plane[p]);
}

[[gnu::target("ssse3")]] void planes_out_ssse3(const uint32_t* words, uint32_t n, uint8_t* bytes,
                                               uint32_t stride) {
    if (n < 16) {
        planes_out_sse2(words, n, bytes, stride);
        return;
    }
    uint32_t i = 0;
    for (; i + 16 <= n; i += 16) sixteen_out_ssse3(words + i, bytes + i, stride);
    if (i < n) sixteen_out_ssse3(words + n - 16, bytes + n - 16, stride);
}
#endif

// The rows of an area out of the words, a row 80 offsets below the one before; each row's
// four planes go one after another, `count` bytes each. A row that runs past the end of the
// plane goes on at its start.
template <void (*Out)(const uint32_t*, uint32_t, uint8_t*, uint32_t)>
void rows_out(const uint32_t* words, uint32_t offset, uint32_t count, uint32_t rows, uint8_t* dst) {
    for (uint32_t r = 0; r < rows; ++r, dst += 4 * std::size_t(count)) {
        uint32_t at = (offset + 80 * r) & offset_mask;
        for (uint32_t done = 0; done < count; at = 0) {
            const uint32_t run = std::min<uint32_t>(count - done, plane_bytes - at);
            Out(words + at, run, dst + done, count);
            done += run;
        }
    }
}

#if defined(__x86_64__)
[[gnu::target("ssse3")]] void rows_out_ssse3(const uint32_t* words, uint32_t offset, uint32_t count,
                                             uint32_t rows, uint8_t* dst) {
    rows_out<planes_out_ssse3>(words, offset, count, rows, dst);
}
#endif

using RowsOut = void (*)(const uint32_t*, uint32_t, uint32_t, uint32_t, uint8_t*);
RowsOut best_rows_out() {
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("ssse3")) return rows_out_ssse3;
#endif
    return rows_out<planes_out_sse2>;
}
// Chosen once, before main: no machine exists before then.
const RowsOut rows_out_best = best_rows_out();

void planes_in(uint32_t* words, uint32_t n, const uint8_t* bytes, uint32_t stride) {
    uint32_t i = 0;
#if defined(__SSE2__)
    if (n >= 16) {
        // Byte p of each word from plane p: the words are stored whole, never read.
        auto sixteen = [&](uint32_t at) {
            __m128i b[4];
            for (int p = 0; p < 4; ++p)
                b[p] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + p * stride + at));
            const __m128i low01 = _mm_unpacklo_epi8(b[0], b[1]),
                          high01 = _mm_unpackhi_epi8(b[0], b[1]);
            const __m128i low23 = _mm_unpacklo_epi8(b[2], b[3]),
                          high23 = _mm_unpackhi_epi8(b[2], b[3]);
            const __m128i w[4] = {
                _mm_unpacklo_epi16(low01, low23), _mm_unpackhi_epi16(low01, low23),
                _mm_unpacklo_epi16(high01, high23), _mm_unpackhi_epi16(high01, high23)};
            for (int k = 0; k < 4; ++k)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(words + at + 4 * k), w[k]);
        };
        for (; i + 16 <= n; i += 16) sixteen(i);
        if (i < n) sixteen(n - 16);  // the same words again, covering the rest
        return;
    }
#endif
    for (; i < n; ++i)
        words[i] = uint32_t(bytes[i]) | uint32_t(bytes[stride + i]) << 8 |
                   uint32_t(bytes[2 * stride + i]) << 16 | uint32_t(bytes[3 * stride + i]) << 24;
}

// Calls `copy` on the runs of `count` offsets from `offset` that lie inside the plane, in
// order: a run past the end of the plane goes on at its start.
template <class Copy>
void in_plane_runs(uint32_t offset, uint16_t count, Copy copy) {
    uint32_t at = offset & offset_mask;
    for (uint32_t done = 0; done < count;) {
        const uint32_t run = std::min<uint32_t>(count - done, plane_bytes - at);
        copy(at, done, run);
        done += run;
        at = 0;
    }
}

}  // namespace

void Machine::vram_copy_out(uint16_t offset, uint8_t* dst, uint16_t count) {
    plane_access();
    const uint32_t* words = state_->planes.words();
    rows_out_best(words, offset, count, 1, dst);
}

void Machine::vram_copy_in(uint16_t offset, const uint8_t* src, uint16_t count) {
    plane_access();
    uint32_t* words = state_->planes.words();
    in_plane_runs(offset, count, [&](uint32_t at, uint32_t done, uint32_t run) {
        planes_in(words + at, run, src + done, count);
    });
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
    rows_out_best(state_->planes.words(), offset, count, rows, dst);
}

void Machine::vram_copy_area_in(uint16_t offset, uint16_t count, uint16_t rows,
                                const uint8_t* src) {
    plane_accesses(rows);
    uint32_t* words = state_->planes.words();
    for (uint32_t r = 0; r < rows; ++r, src += 4 * std::size_t(count)) {
        in_plane_runs(offset + 80 * r, count, [&](uint32_t at, uint32_t done, uint32_t run) {
            planes_in(words + at, run, src + done, count);
        });
    }
    state_->screen_changed = true;
}

}  // namespace machine
