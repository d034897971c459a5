// Block copies between the interleaved planes and bytes held plane by plane, as the backing
// store saves and restores areas of the screen.
#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "machine/chips/block_copies.h"
#include "machine/chips/host_features.h"

namespace machine {
namespace {

// The four planes' bytes of a run of offsets out of the words and back. `bytes` holds them
// plane by plane, `stride` bytes apart. A run too short for a vector goes a word at a time; a
// run that is no whole number of vectors ends with its last vector's offsets, some of them
// copied again.
void out_wordwise(const uint32_t* words, uint32_t n, uint8_t* bytes, uint32_t stride) {
    for (uint32_t i = 0; i < n; ++i)
        for (int p = 0; p < 4; ++p) bytes[p * stride + i] = uint8_t(words[i] >> (8 * p));
}

void in_wordwise(uint32_t* words, uint32_t n, const uint8_t* bytes, uint32_t stride) {
    for (uint32_t i = 0; i < n; ++i)
        words[i] = uint32_t(bytes[i]) | uint32_t(bytes[stride + i]) << 8 |
                   uint32_t(bytes[2 * stride + i]) << 16 | uint32_t(bytes[3 * stride + i]) << 24;
}

#if defined(__SSE2__)
// Sixteen offsets at a time with SSE2, which every x86-64 has.
void sixteen_out_sse2(const uint32_t* words, uint8_t* bytes, uint32_t stride) {
    const __m128i low_byte = _mm_set1_epi32(0xff);
    __m128i w[4];
    for (int k = 0; k < 4; ++k)
        w[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + 4 * k));
    for (int p = 0; p < 4; ++p) {
        const __m128i shift = _mm_cvtsi32_si128(8 * p);
        __m128i lane[4];
        for (int k = 0; k < 4; ++k) lane[k] = _mm_and_si128(_mm_srl_epi32(w[k], shift), low_byte);
        const __m128i low = _mm_packs_epi32(lane[0], lane[1]);
        const __m128i high = _mm_packs_epi32(lane[2], lane[3]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + p * stride),
                         _mm_packus_epi16(low, high));
    }
}

// Byte p of each word from plane p: the words are stored whole, never read.
void sixteen_in_sse2(uint32_t* words, const uint8_t* bytes, uint32_t stride) {
    __m128i b[4];
    for (int p = 0; p < 4; ++p)
        b[p] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + p * stride));
    const __m128i low01 = _mm_unpacklo_epi8(b[0], b[1]), high01 = _mm_unpackhi_epi8(b[0], b[1]);
    const __m128i low23 = _mm_unpacklo_epi8(b[2], b[3]), high23 = _mm_unpackhi_epi8(b[2], b[3]);
    const __m128i w[4] = {_mm_unpacklo_epi16(low01, low23), _mm_unpackhi_epi16(low01, low23),
                          _mm_unpacklo_epi16(high01, high23), _mm_unpackhi_epi16(high01, high23)};
    for (int k = 0; k < 4; ++k) _mm_storeu_si128(reinterpret_cast<__m128i*>(words + 4 * k), w[k]);
}

void run_out_sse2(const uint32_t* words, uint32_t n, uint8_t* bytes, uint32_t stride) {
    if (n < 16) return out_wordwise(words, n, bytes, stride);
    uint32_t i = 0;
    for (; i + 16 <= n; i += 16) sixteen_out_sse2(words + i, bytes + i, stride);
    if (i < n) sixteen_out_sse2(words + n - 16, bytes + n - 16, stride);
}

void run_in_sse2(uint32_t* words, uint32_t n, const uint8_t* bytes, uint32_t stride) {
    if (n < 16) return in_wordwise(words, n, bytes, stride);
    uint32_t i = 0;
    for (; i + 16 <= n; i += 16) sixteen_in_sse2(words + i, bytes + i, stride);
    if (i < n) sixteen_in_sse2(words + n - 16, bytes + n - 16, stride);
}
#else
void run_out_sse2(const uint32_t* words, uint32_t n, uint8_t* bytes, uint32_t stride) {
    out_wordwise(words, n, bytes, stride);
}
void run_in_sse2(uint32_t* words, uint32_t n, const uint8_t* bytes, uint32_t stride) {
    in_wordwise(words, n, bytes, stride);
}
#endif

#if defined(__x86_64__)
// A byte shuffle that turns four words into each plane's four bytes in turn, and back.
constexpr char transpose[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};

// With SSSE3 the shuffle gathers each plane's bytes of four words, and a transpose of the four
// gathered vectors gives each plane's sixteen bytes.
[[gnu::target("ssse3")]] void sixteen_out_ssse3(const uint32_t* words, uint8_t* bytes,
                                                uint32_t stride) {
    const __m128i gather = _mm_loadu_si128(reinterpret_cast<const __m128i*>(transpose));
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

[[gnu::target("ssse3")]] void run_out_ssse3(const uint32_t* words, uint32_t n, uint8_t* bytes,
                                            uint32_t stride) {
    if (n < 16) return out_wordwise(words, n, bytes, stride);
    uint32_t i = 0;
    for (; i + 16 <= n; i += 16) sixteen_out_ssse3(words + i, bytes + i, stride);
    if (i < n) sixteen_out_ssse3(words + n - 16, bytes + n - 16, stride);
}

// With AVX2 eight words at a time: the shuffle in each 128-bit lane, then a permutation of the
// 32-bit groups that brings each plane's eight bytes together, plane p's in quarter p.
[[gnu::target("avx2")]] __m256i lane_transpose() {
    return _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(transpose)));
}

[[gnu::target("avx2")]] void eight_out_avx2(const uint32_t* words, uint8_t* bytes,
                                            uint32_t stride) {
    const __m256i v = _mm256_shuffle_epi8(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words)), lane_transpose());
    const __m256i planes =
        _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
    const __m128d low = _mm_castsi128_pd(_mm256_castsi256_si128(planes));
    const __m128d high = _mm_castsi128_pd(_mm256_extracti128_si256(planes, 1));
    _mm_storel_pd(reinterpret_cast<double*>(bytes), low);
    _mm_storeh_pd(reinterpret_cast<double*>(bytes + stride), low);
    _mm_storel_pd(reinterpret_cast<double*>(bytes + 2 * stride), high);
    _mm_storeh_pd(reinterpret_cast<double*>(bytes + 3 * stride), high);
}

// Plane p's eight bytes into quarter p, then the permutation and the shuffle undone.
[[gnu::target("avx2")]] __m256i eight_bytes(const uint8_t* at) {
    int64_t v;
    std::memcpy(&v, at, sizeof v);
    return _mm256_set1_epi64x(v);
}

[[gnu::target("avx2")]] void eight_in_avx2(uint32_t* words, const uint8_t* bytes, uint32_t stride) {
    const __m256i planes01 =
        _mm256_blend_epi32(eight_bytes(bytes), eight_bytes(bytes + stride), 0x0c);
    const __m256i planes23 =
        _mm256_blend_epi32(eight_bytes(bytes + 2 * stride), eight_bytes(bytes + 3 * stride), 0xc0);
    const __m256i lanes = _mm256_permutevar8x32_epi32(_mm256_blend_epi32(planes01, planes23, 0xf0),
                                                      _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(words),
                        _mm256_shuffle_epi8(lanes, lane_transpose()));
}

// Sixteen words as two of eight, each plane's sixteen bytes stored at once.
[[gnu::target("avx2")]] void sixteen_out_avx2(const uint32_t* words, uint8_t* bytes,
                                              uint32_t stride) {
    const __m256i quarters = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    __m256i half[2];
    for (int k = 0; k < 2; ++k)
        half[k] = _mm256_permutevar8x32_epi32(
            _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(words + 8 * k)),
                                lane_transpose()),
            quarters);
    // Planes 0 and 2, then 1 and 3, a plane a lane.
    const __m256i even = _mm256_unpacklo_epi64(half[0], half[1]);
    const __m256i odd = _mm256_unpackhi_epi64(half[0], half[1]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), _mm256_castsi256_si128(even));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + stride), _mm256_castsi256_si128(odd));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + 2 * stride),
                     _mm256_extracti128_si256(even, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + 3 * stride),
                     _mm256_extracti128_si256(odd, 1));
}

[[gnu::target("avx2")]] __m256i two_planes(const uint8_t* first, const uint8_t* second) {
    return _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(second)), 1);
}

[[gnu::target("avx2")]] void sixteen_in_avx2(uint32_t* words, const uint8_t* bytes,
                                             uint32_t stride) {
    const __m256i even = two_planes(bytes, bytes + 2 * stride);
    const __m256i odd = two_planes(bytes + stride, bytes + 3 * stride);
    const __m256i half[2] = {_mm256_unpacklo_epi64(even, odd), _mm256_unpackhi_epi64(even, odd)};
    for (int k = 0; k < 2; ++k)
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(words + 8 * k),
            _mm256_shuffle_epi8(
                _mm256_permutevar8x32_epi32(half[k], _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7)),
                lane_transpose()));
}

// Sixteen words at a time, eight for a run shorter than sixteen.
[[gnu::target("avx2")]] void run_out_avx2(const uint32_t* words, uint32_t n, uint8_t* bytes,
                                          uint32_t stride) {
    if (n < 8) return out_wordwise(words, n, bytes, stride);
    if (n < 16) {
        eight_out_avx2(words, bytes, stride);
        eight_out_avx2(words + n - 8, bytes + n - 8, stride);
        return;
    }
    uint32_t i = 0;
    for (; i + 16 <= n; i += 16) sixteen_out_avx2(words + i, bytes + i, stride);
    if (i < n) sixteen_out_avx2(words + n - 16, bytes + n - 16, stride);
}

[[gnu::target("avx2")]] void run_in_avx2(uint32_t* words, uint32_t n, const uint8_t* bytes,
                                         uint32_t stride) {
    if (n < 8) return in_wordwise(words, n, bytes, stride);
    if (n < 16) {
        eight_in_avx2(words, bytes, stride);
        eight_in_avx2(words + n - 8, bytes + n - 8, stride);
        return;
    }
    uint32_t i = 0;
    for (; i + 16 <= n; i += 16) sixteen_in_avx2(words + i, bytes + i, stride);
    if (i < n) sixteen_in_avx2(words + n - 16, bytes + n - 16, stride);
}

// With AVX-512 byte permutes sixteen words are one vector: one permute puts its bytes in plane
// order, a plane a quarter, and its inverse puts them back.
constexpr std::array<uint8_t, 64> permute_table(bool to_planes) {
    std::array<uint8_t, 64> t{};
    for (int p = 0; p < 4; ++p)
        for (int k = 0; k < 16; ++k) {
            if (to_planes)
                t[16 * p + k] = uint8_t(4 * k + p);
            else
                t[4 * k + p] = uint8_t(16 * p + k);
        }
    return t;
}
constexpr std::array<uint8_t, 64> to_planes = permute_table(true);
constexpr std::array<uint8_t, 64> to_words = permute_table(false);

#define PC98_VBMI gnu::target("avx512f,avx512bw,avx512vl,avx512vbmi")

// The unmasked forms of these intrinsics start from an undefined vector, of which GCC warns.
[[PC98_VBMI]] __m512i permute(const std::array<uint8_t, 64>& table, __m512i v) {
    return _mm512_maskz_permutexvar_epi8(~__mmask64{0}, _mm512_loadu_si512(table.data()), v);
}

[[PC98_VBMI]] void sixteen_out_vbmi(const uint32_t* words, uint8_t* bytes, uint32_t stride) {
    const __m512i planes = permute(to_planes, _mm512_loadu_si512(words));
    const auto store = [&](int p, __m128i plane) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + p * stride), plane);
    };
    store(0, _mm512_maskz_extracti32x4_epi32(0xf, planes, 0));
    store(1, _mm512_maskz_extracti32x4_epi32(0xf, planes, 1));
    store(2, _mm512_maskz_extracti32x4_epi32(0xf, planes, 2));
    store(3, _mm512_maskz_extracti32x4_epi32(0xf, planes, 3));
}

[[PC98_VBMI]] void sixteen_in_vbmi(uint32_t* words, const uint8_t* bytes, uint32_t stride) {
    const auto plane = [&](int p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + p * stride));
    };
    __m512i planes = _mm512_zextsi128_si512(plane(0));
    planes = _mm512_inserti32x4(planes, plane(1), 1);
    planes = _mm512_inserti32x4(planes, plane(2), 2);
    planes = _mm512_inserti32x4(planes, plane(3), 3);
    _mm512_storeu_si512(words, permute(to_words, planes));
}

// Planes 0 and 1 of 32 words in the halves of one vector, planes 2 and 3 in another.
constexpr std::array<uint8_t, 64> halves_of_words(int first_plane) {
    std::array<uint8_t, 64> t{};
    for (int h = 0; h < 2; ++h)
        for (int k = 0; k < 32; ++k) t[32 * h + k] = uint8_t(4 * k + first_plane + h);
    return t;
}
constexpr std::array<uint8_t, 64> planes_01 = halves_of_words(0);
constexpr std::array<uint8_t, 64> planes_23 = halves_of_words(2);

// Masked loads and stores: no word past n is read, nothing past the planes' n bytes written.
[[PC98_VBMI]] void up_to_32_out_vbmi(const uint32_t* words, uint32_t n, uint8_t* bytes,
                                     uint32_t stride) {
    const __m512i first = _mm512_loadu_si512(words);
    const __m512i second = _mm512_maskz_loadu_epi32(__mmask16(0xffffu >> (32 - n)), words + 16);
    const __mmask32 valid = __mmask32(~0u >> (32 - n));
    const __m512i low =
        _mm512_permutex2var_epi8(first, _mm512_loadu_si512(planes_01.data()), second);
    const __m512i high =
        _mm512_permutex2var_epi8(first, _mm512_loadu_si512(planes_23.data()), second);
    _mm256_mask_storeu_epi8(bytes, valid, _mm512_maskz_extracti64x4_epi64(0xff, low, 0));
    _mm256_mask_storeu_epi8(bytes + stride, valid, _mm512_maskz_extracti64x4_epi64(0xff, low, 1));
    _mm256_mask_storeu_epi8(bytes + 2 * stride, valid,
                            _mm512_maskz_extracti64x4_epi64(0xff, high, 0));
    _mm256_mask_storeu_epi8(bytes + 3 * stride, valid,
                            _mm512_maskz_extracti64x4_epi64(0xff, high, 1));
}

[[PC98_VBMI]] void run_out_vbmi(const uint32_t* words, uint32_t n, uint8_t* bytes,
                                uint32_t stride) {
    if (n < 16) return run_out_avx2(words, n, bytes, stride);
    if (n <= 32) return up_to_32_out_vbmi(words, n, bytes, stride);
    uint32_t i = 0;
    for (; i + 16 <= n; i += 16) sixteen_out_vbmi(words + i, bytes + i, stride);
    if (i < n) sixteen_out_vbmi(words + n - 16, bytes + n - 16, stride);
}

// Words k of a run of 17 to 32 offsets, from planes 0 and 1 in the halves of one vector and
// planes 2 and 3 in those of another: byte p of word k is byte k of its plane's half.
constexpr std::array<uint8_t, 64> words_from_halves = [] {
    std::array<uint8_t, 64> t{};
    for (int k = 0; k < 16; ++k)
        for (int p = 0; p < 4; ++p) t[4 * k + p] = uint8_t(32 * p + k);
    return t;
}();

[[PC98_VBMI]] __m512i two_plane_halves(__mmask32 valid, const uint8_t* first,
                                       const uint8_t* second) {
    const __m512i low = _mm512_maskz_inserti64x4(0xff, _mm512_setzero_si512(),
                                                 _mm256_maskz_loadu_epi8(valid, first), 0);
    return _mm512_maskz_inserti64x4(0xff, low, _mm256_maskz_loadu_epi8(valid, second), 1);
}

// Masked loads and stores: nothing past the planes' n bytes is read, no word past n written.
[[PC98_VBMI]] void up_to_32_in_vbmi(uint32_t* words, uint32_t n, const uint8_t* bytes,
                                    uint32_t stride) {
    const __mmask32 valid = __mmask32(~0u >> (32 - n));
    const __m512i low = two_plane_halves(valid, bytes, bytes + stride);
    const __m512i high = two_plane_halves(valid, bytes + 2 * stride, bytes + 3 * stride);
    const __m512i first = _mm512_loadu_si512(words_from_halves.data());
    const __m512i second = _mm512_add_epi8(first, _mm512_set1_epi8(16));
    _mm512_storeu_si512(words, _mm512_permutex2var_epi8(low, first, high));
    _mm512_mask_storeu_epi32(words + 16, __mmask16(0xffffu >> (32 - n)),
                             _mm512_permutex2var_epi8(low, second, high));
}

[[PC98_VBMI]] void run_in_vbmi(uint32_t* words, uint32_t n, const uint8_t* bytes, uint32_t stride) {
    if (n < 16) return run_in_avx2(words, n, bytes, stride);
    if (n <= 32) return up_to_32_in_vbmi(words, n, bytes, stride);
    uint32_t i = 0;
    for (; i + 16 <= n; i += 16) sixteen_in_vbmi(words + i, bytes + i, stride);
    if (i < n) sixteen_in_vbmi(words + n - 16, bytes + n - 16, stride);
}

// A whole row of at most 32 offsets is at most 128 bytes on each side, and on the host side its
// four planes lie one after another: two vectors each way and one two-source permute per
// vector, whatever the count. Byte j of the host row is plane j / n of offset j % n.
constexpr uint32_t whole_row_words = 32;
using RowIndex = std::array<uint8_t, 128>;

constexpr std::array<RowIndex, whole_row_words + 1> row_tables(bool planes_first) {
    std::array<RowIndex, whole_row_words + 1> tables{};
    for (uint32_t n = 1; n <= whole_row_words; ++n)
        for (uint32_t j = 0; j < 4 * n; ++j)
            tables[n][j] =
                planes_first ? uint8_t(4 * (j % n) + j / n) : uint8_t((j % 4) * n + j / 4);
    return tables;
}
constexpr std::array<RowIndex, whole_row_words + 1> row_to_planes = row_tables(true);
constexpr std::array<RowIndex, whole_row_words + 1> row_to_words = row_tables(false);

// What every row of one area shares: its permutes and the masks that keep each side's loads
// and stores to its 4n bytes.
struct WholeRow {
    __m512i low, high;
    __mmask16 low_words, high_words;
    __mmask64 low_bytes, high_bytes;
};

[[PC98_VBMI]] WholeRow whole_row(uint32_t n, const std::array<RowIndex, whole_row_words + 1>& t) {
    const uint32_t bytes = 4 * n;
    return {_mm512_loadu_si512(t[n].data()),
            _mm512_loadu_si512(t[n].data() + 64),
            __mmask16(0xffffu >> (16 - std::min(n, 16u))),
            __mmask16(n > 16 ? 0xffffu >> (32 - n) : 0),
            __mmask64(~uint64_t{0} >> (64 - std::min(bytes, 64u))),
            __mmask64(bytes > 64 ? ~uint64_t{0} >> (128 - bytes) : 0)};
}

[[PC98_VBMI]] void whole_row_out_vbmi(const uint32_t* words, uint8_t* bytes, const WholeRow& r) {
    const __m512i a = _mm512_maskz_loadu_epi32(r.low_words, words);
    const __m512i b = _mm512_maskz_loadu_epi32(r.high_words, words + 16);
    _mm512_mask_storeu_epi8(bytes, r.low_bytes, _mm512_permutex2var_epi8(a, r.low, b));
    _mm512_mask_storeu_epi8(bytes + 64, r.high_bytes, _mm512_permutex2var_epi8(a, r.high, b));
}

[[PC98_VBMI]] void whole_row_in_vbmi(uint32_t* words, const uint8_t* bytes, const WholeRow& r) {
    const __m512i a = _mm512_maskz_loadu_epi8(r.low_bytes, bytes);
    const __m512i b = _mm512_maskz_loadu_epi8(r.high_bytes, bytes + 64);
    _mm512_mask_storeu_epi32(words, r.low_words, _mm512_permutex2var_epi8(a, r.low, b));
    _mm512_mask_storeu_epi32(words + 16, r.high_words, _mm512_permutex2var_epi8(a, r.high, b));
}
#endif

// The rows of an area, a row 80 offsets below the one before, each row's four planes one after
// another on the host side, `count` bytes each. A row that runs past the end of the plane goes
// on at its start. Each host's routine has it and the copies flattened into it: no call a run.
template <class Word, class Byte, void (*Run)(Word*, uint32_t, Byte*, uint32_t)>
void area(Word* words, uint32_t offset, uint32_t count, uint32_t rows, Byte* host) {
    for (uint32_t r = 0; r < rows; ++r, host += 4 * std::size_t(count)) {
        uint32_t at = (offset + 80 * r) & plane_offset_mask;
        if (at + count <= plane_bytes) [[likely]] {
            Run(words + at, count, host, count);
            continue;
        }
        for (uint32_t done = 0; done < count; at = 0) {
            const uint32_t n = std::min<uint32_t>(count - done, plane_bytes - at);
            Run(words + at, n, host + done, count);
            done += n;
        }
    }
}

using AreaOut = void (*)(const uint32_t*, uint32_t, uint32_t, uint32_t, uint8_t*);
using AreaIn = void (*)(uint32_t*, uint32_t, uint32_t, uint32_t, const uint8_t*);

[[gnu::flatten]] void area_out_sse2(const uint32_t* words, uint32_t offset, uint32_t count,
                                    uint32_t rows, uint8_t* dst) {
    area<const uint32_t, uint8_t, run_out_sse2>(words, offset, count, rows, dst);
}
[[gnu::flatten]] void area_in_sse2(uint32_t* words, uint32_t offset, uint32_t count, uint32_t rows,
                                   const uint8_t* src) {
    area<uint32_t, const uint8_t, run_in_sse2>(words, offset, count, rows, src);
}

#if defined(__x86_64__)
[[gnu::target("ssse3"), gnu::flatten]] void area_out_ssse3(const uint32_t* words, uint32_t offset,
                                                           uint32_t count, uint32_t rows,
                                                           uint8_t* dst) {
    area<const uint32_t, uint8_t, run_out_ssse3>(words, offset, count, rows, dst);
}
[[gnu::target("avx2"), gnu::flatten]] void area_out_avx2(const uint32_t* words, uint32_t offset,
                                                         uint32_t count, uint32_t rows,
                                                         uint8_t* dst) {
    area<const uint32_t, uint8_t, run_out_avx2>(words, offset, count, rows, dst);
}
[[gnu::target("avx2"), gnu::flatten]] void area_in_avx2(uint32_t* words, uint32_t offset,
                                                        uint32_t count, uint32_t rows,
                                                        const uint8_t* src) {
    area<uint32_t, const uint8_t, run_in_avx2>(words, offset, count, rows, src);
}
// Rows of up to 32 offsets go whole, but for one that runs past the end of the plane.
template <class Word, class Byte, void (*Row)(Word*, Byte*, const WholeRow&),
          void (*Run)(Word*, uint32_t, Byte*, uint32_t)>
[[PC98_VBMI]] void whole_rows(Word* words, uint32_t offset, uint32_t count, uint32_t rows,
                              Byte* host, const std::array<RowIndex, whole_row_words + 1>& t) {
    if (count == 0 || count > whole_row_words)
        return area<Word, Byte, Run>(words, offset, count, rows, host);
    const WholeRow shape = whole_row(count, t);
    for (uint32_t r = 0; r < rows; ++r, host += 4 * count) {
        const uint32_t at = (offset + 80 * r) & plane_offset_mask;
        if (at + count <= plane_bytes) [[likely]]
            Row(words + at, host, shape);
        else
            area<Word, Byte, Run>(words, at, count, 1, host);
    }
}
[[PC98_VBMI, gnu::flatten]] void area_out_vbmi(const uint32_t* words, uint32_t offset,
                                               uint32_t count, uint32_t rows, uint8_t* dst) {
    whole_rows<const uint32_t, uint8_t, whole_row_out_vbmi, run_out_vbmi>(words, offset, count,
                                                                          rows, dst, row_to_planes);
}
[[PC98_VBMI, gnu::flatten]] void area_in_vbmi(uint32_t* words, uint32_t offset, uint32_t count,
                                              uint32_t rows, const uint8_t* src) {
    whole_rows<uint32_t, const uint8_t, whole_row_in_vbmi, run_in_vbmi>(words, offset, count, rows,
                                                                        src, row_to_words);
}
#endif

AreaOut best_area_out() {
#if defined(__x86_64__)
    if (host_features().avx512vbmi) return area_out_vbmi;
    if (host_features().avx2) return area_out_avx2;
    if (host_features().ssse3) return area_out_ssse3;
#endif
    return area_out_sse2;
}
AreaIn best_area_in() {
#if defined(__x86_64__)
    if (host_features().avx512vbmi) return area_in_vbmi;
    if (host_features().avx2) return area_in_avx2;
#endif
    return area_in_sse2;
}
// Chosen once, before main: no machine exists before then.
const AreaOut area_out = best_area_out();
const AreaIn area_in = best_area_in();

}  // namespace

void copy_area_out(const Planes& planes, uint32_t offset, uint32_t count, uint32_t rows,
                   uint8_t* dst) {
    area_out(planes.words(), offset, count, rows, dst);
}

void copy_area_in(Planes& planes, uint32_t offset, uint32_t count, uint32_t rows,
                  const uint8_t* src) {
    area_in(planes.words(), offset, count, rows, src);
}

}  // namespace machine
