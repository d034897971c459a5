// The graphics planes and runs of word writes into them.
#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "machine/chips/host_features.h"
#include "machine/chips/planes.h"

namespace machine {
namespace {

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
    if (host_features().avx512f) return set_words_avx512;
    if (host_features().avx2) return set_words_avx2;
#endif
    return set_words_portable;
}

}  // namespace

// Chosen once, before main: no machine exists before then.
void (*const set_words)(uint32_t*, uint32_t, uint32_t) = widest_set();

void fill_words(uint32_t* words, uint32_t n, uint32_t value, uint32_t bits) {
    if (bits != ~0u) {
        blend_words(words, n, value, bits);
        return;
    }
    set_words(words, n, value);
}

namespace {

void write_masks_portable(uint32_t* words, const uint8_t* masks, uint32_t n, uint32_t value) {
    uint32_t i = 0;
#if defined(__SSE2__)
    // Sixteen masks a step, each byte spread over the four lanes of its word by unpacking it
    // with itself twice.
    const __m128i set = _mm_set1_epi32(int(value));
    for (; i + 16 <= n; i += 16) {
        const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(masks + i));
        const __m128i low = _mm_unpacklo_epi8(m, m), high = _mm_unpackhi_epi8(m, m);
        const __m128i bits[4] = {_mm_unpacklo_epi16(low, low), _mm_unpackhi_epi16(low, low),
                                 _mm_unpacklo_epi16(high, high), _mm_unpackhi_epi16(high, high)};
        for (int k = 0; k < 4; ++k) {
            auto* at = reinterpret_cast<__m128i*>(words + i + 4 * k);
            const __m128i old = _mm_loadu_si128(at);
            _mm_storeu_si128(
                at, _mm_or_si128(_mm_andnot_si128(bits[k], old), _mm_and_si128(bits[k], set)));
        }
    }
#endif
    for (; i < n; ++i) {
        const uint32_t bits = every_lane(masks[i]);
        words[i] = (words[i] & ~bits) | (value & bits);
    }
}

#if defined(__x86_64__)
// Eight masks a step, each byte spread over its word by one shuffle. A write sets the same
// bits to the same value when repeated, so a run that is no whole number of steps ends with a
// step over its last eight words, some of them written again.
[[gnu::target("avx2")]] void eight_masks_avx2(uint32_t* words, const uint8_t* masks, __m256i set) {
    const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4,
                                            4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7);
    int64_t eight;
    std::memcpy(&eight, masks, sizeof eight);
    const __m256i bits = _mm256_shuffle_epi8(_mm256_set1_epi64x(eight), spread);
    auto* at = reinterpret_cast<__m256i*>(words);
    const __m256i old = _mm256_loadu_si256(at);
    _mm256_storeu_si256(
        at, _mm256_or_si256(_mm256_andnot_si256(bits, old), _mm256_and_si256(bits, set)));
}

[[gnu::target("avx2")]] void write_masks_avx2(uint32_t* words, const uint8_t* masks, uint32_t n,
                                              uint32_t value) {
    if (n < 8) return write_masks_portable(words, masks, n, value);
    const __m256i set = _mm256_set1_epi32(int(value));
    for (uint32_t i = 0; i + 8 <= n; i += 8) eight_masks_avx2(words + i, masks + i, set);
    if (n % 8) eight_masks_avx2(words + n - 8, masks + n - 8, set);
}
#endif

#if defined(__x86_64__)
// Sixteen masks a step with AVX-512: one shuffle spreads them over their words, one ternary
// operation merges, and a masked step takes what is left, nothing past the row touched.
constexpr std::array<uint8_t, 64> spread_sixteen = [] {
    std::array<uint8_t, 64> t{};
    for (int i = 0; i < 64; ++i) t[i] = uint8_t(i / 4 % 4 + 4 * (i / 16));
    return t;
}();

// Each 128-bit lane shuffles its own copy of the sixteen masks. The unmasked forms of these
// intrinsics start from an undefined vector, of which GCC warns.
[[gnu::target("avx512f,avx512bw")]] __m512i sixteen_masks_avx512(__m128i masks) {
    return _mm512_shuffle_epi8(_mm512_maskz_broadcast_i32x4(0xffff, masks),
                               _mm512_loadu_si512(spread_sixteen.data()));
}

[[gnu::target("avx512f,avx512bw")]] void write_masks_avx512(uint32_t* words, const uint8_t* masks,
                                                            uint32_t n, uint32_t value) {
    const __m512i set = _mm512_set1_epi32(int(value));
    // Where a mask's bit is set the word takes the value's, elsewhere it keeps its own.
    constexpr int take_set = 0xca;
    uint32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m512i bits =
            sixteen_masks_avx512(_mm_loadu_si128(reinterpret_cast<const __m128i*>(masks + i)));
        const __m512i old = _mm512_loadu_si512(words + i);
        _mm512_storeu_si512(words + i, _mm512_ternarylogic_epi32(bits, set, old, take_set));
    }
    if (i == n) return;
    const __mmask16 left = __mmask16((1u << (n - i)) - 1);
    const __m512i bits = sixteen_masks_avx512(
        _mm512_maskz_extracti32x4_epi32(0xf, _mm512_maskz_loadu_epi8(left, masks + i), 0));
    const __m512i old = _mm512_maskz_loadu_epi32(left, words + i);
    _mm512_mask_storeu_epi32(words + i, left, _mm512_ternarylogic_epi32(bits, set, old, take_set));
}
#endif

using WriteMasks = void (*)(uint32_t*, const uint8_t*, uint32_t, uint32_t);
WriteMasks widest_write_masks() {
#if defined(__x86_64__)
    if (host_features().avx512vbmi) return write_masks_avx512;  // which comes with byte lanes
    if (host_features().avx2) return write_masks_avx2;
#endif
    return write_masks_portable;
}
// Chosen once, before main: no machine exists before then.
const WriteMasks write_masks_on_host = widest_write_masks();

}  // namespace

void write_masks(uint32_t* words, const uint8_t* masks, uint32_t n, uint32_t value) {
    write_masks_on_host(words, masks, n, value);
}

Plane Planes::plane(int plane) const {
    Plane bytes;
    const int shift = 8 * plane;
    for (int i = 0; i < plane_bytes; ++i) bytes[i] = uint8_t(words_[i] >> shift);
    return bytes;
}

std::array<Plane, 4> Planes::split() const {
    return {plane(0), plane(1), plane(2), plane(3)};
}

void Planes::set_planes(const uint8_t* bytes) {
    const uint8_t *p0 = bytes, *p1 = p0 + plane_bytes, *p2 = p1 + plane_bytes;
    const uint8_t* p3 = p2 + plane_bytes;
    for (int i = 0; i < plane_bytes; ++i)
        words_[i] =
            uint32_t(p0[i]) | uint32_t(p1[i]) << 8 | uint32_t(p2[i]) << 16 | uint32_t(p3[i]) << 24;
}

}  // namespace machine
