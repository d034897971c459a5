// The screen as the palette shows it, as 32-bit pixels.
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "machine/chips/render.h"

#include "machine/chips/chips.h"
#include "machine/chips/host_features.h"
#include "machine/chips/screen.h"

namespace machine {
namespace {

// spread[b] puts bit (7 - i) of b into byte i, so four spread planes OR together into the
// colour indices of eight pixels, the leftmost in the lowest byte.
constexpr std::array<uint64_t, 256> spread = [] {
    std::array<uint64_t, 256> table{};
    for (int b = 0; b < 256; ++b)
        for (int i = 0; i < 8; ++i)
            if (b & (0x80 >> i)) table[b] |= uint64_t(1) << (8 * i);
    return table;
}();

std::array<uint32_t, 16> colours_of(const Palette& palette) {
    std::array<uint32_t, 16> colours{};
    for (int i = 0; i < 16; ++i) {
        const PaletteEntry& e = palette.entries[i];
        auto shown = [](uint8_t level) { return uint32_t(PaletteEntry::to_8bit(level)); };
        colours[i] = 0xff000000u | shown(e.red) << 16 | shown(e.green) << 8 | shown(e.blue);
    }
    return colours;
}

uint64_t indices_at(const Chips& s, int at) {
    const uint32_t word = s.planes.words()[at];
    return spread[word & 0xff] | spread[(word >> 8) & 0xff] << 1 |
           spread[(word >> 16) & 0xff] << 2 | spread[word >> 24] << 3;
}

void portable(const Chips& s, const std::array<uint32_t, 16>& colours, uint32_t* pixels,
              int first_row, int rows) {
    // Two neighbouring pixels at a time: an index byte holds the left one in its low nibble.
    struct Pair {
        uint32_t left, right;
    };
    std::array<Pair, 256> pairs;
    for (int i = 0; i < 256; ++i) pairs[i] = {colours[i & 15], colours[i >> 4]};
    for (int at = first_row * row_bytes, end = at + rows * row_bytes; at < end; ++at) {
        uint64_t indices = indices_at(s, at);
        uint64_t packed = indices | indices >> 4;  // byte 2k: pixel 2k | pixel 2k+1 << 4
        for (int k = 0; k < 4; ++k)
            std::memcpy(pixels + 2 * k, &pairs[(packed >> (16 * k)) & 0xff], 8);
        pixels += 8;
    }
}

#if defined(__x86_64__)
// Sixteen pixels at a time: each colour channel is a 16-entry byte table looked up with one
// byte shuffle, and the four channels are interleaved into pixels.
[[gnu::target("ssse3")]] void render_ssse3(const Chips& s, const std::array<uint32_t, 16>& colours,
                                           uint32_t* pixels, int first_row, int rows) {
    alignas(16) uint8_t channel[4][16];
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 4; ++c) channel[c][i] = uint8_t(colours[i] >> (8 * c));
    const __m128i blue = _mm_load_si128(reinterpret_cast<const __m128i*>(channel[0]));
    const __m128i green = _mm_load_si128(reinterpret_cast<const __m128i*>(channel[1]));
    const __m128i red = _mm_load_si128(reinterpret_cast<const __m128i*>(channel[2]));
    const __m128i alpha = _mm_load_si128(reinterpret_cast<const __m128i*>(channel[3]));
    auto store = [](uint32_t* at, __m128i v) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), v);
    };
    for (int at = first_row * row_bytes, end = at + rows * row_bytes; at < end; at += 2) {
        __m128i index = _mm_set_epi64x(int64_t(indices_at(s, at + 1)), int64_t(indices_at(s, at)));
        __m128i b = _mm_shuffle_epi8(blue, index), g = _mm_shuffle_epi8(green, index);
        __m128i r = _mm_shuffle_epi8(red, index), a = _mm_shuffle_epi8(alpha, index);
        __m128i bg_low = _mm_unpacklo_epi8(b, g), bg_high = _mm_unpackhi_epi8(b, g);
        __m128i ra_low = _mm_unpacklo_epi8(r, a), ra_high = _mm_unpackhi_epi8(r, a);
        store(pixels, _mm_unpacklo_epi16(bg_low, ra_low));
        store(pixels + 4, _mm_unpackhi_epi16(bg_low, ra_low));
        store(pixels + 8, _mm_unpacklo_epi16(bg_high, ra_high));
        store(pixels + 12, _mm_unpackhi_epi16(bg_high, ra_high));
        pixels += 16;
    }
}

// A 16-entry byte table in both 128-bit lanes.
[[gnu::target("avx2")]] __m256i lane_table(const uint8_t* bytes) {
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(bytes)));
}

// Byte j takes plane p's byte of offset j / 8 from four words loaded into both lanes.
[[gnu::target("avx2")]] __m256i plane_order(int p) {
    alignas(32) uint8_t order[32];
    for (int j = 0; j < 32; ++j) order[j] = uint8_t((j % 16 / 8 + 2 * (j / 16)) * 4 + p);
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(order));
}

// Thirty-two pixels at a time: the four planes' bytes of four offsets are spread to one byte a
// pixel and tested against each pixel's bit, and the colour channels are looked up as above.
[[gnu::target("avx2")]] void render_avx2(const Chips& s, const std::array<uint32_t, 16>& colours,
                                         uint32_t* pixels, int first_row, int rows) {
    alignas(16) uint8_t channel[3][16];
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 3; ++c) channel[c][i] = uint8_t(colours[i] >> (8 * c));
    const __m256i blue = lane_table(channel[0]), green = lane_table(channel[1]);
    const __m256i red = lane_table(channel[2]), alpha = _mm256_set1_epi8(char(0xff));
    const __m256i order[4] = {plane_order(0), plane_order(1), plane_order(2), plane_order(3)};
    const __m256i bit = _mm256_set1_epi64x(0x0102040810204080);  // pixel j's bit, 0x80 >> j % 8
    const uint32_t* words = s.planes.words();
    auto* out = reinterpret_cast<__m256i*>(pixels);
    for (int at = first_row * row_bytes, end = at + rows * row_bytes; at < end; at += 4) {
        const __m256i four = _mm256_broadcastsi128_si256(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + at)));
        __m256i index = _mm256_setzero_si256();
        for (int p = 0; p < 4; ++p) {
            const __m256i bytes = _mm256_shuffle_epi8(four, order[p]);
            const __m256i set = _mm256_cmpeq_epi8(_mm256_and_si256(bytes, bit), bit);
            index = _mm256_or_si256(index, _mm256_and_si256(set, _mm256_set1_epi8(char(1 << p))));
        }
        const __m256i b = _mm256_shuffle_epi8(blue, index), g = _mm256_shuffle_epi8(green, index);
        const __m256i r = _mm256_shuffle_epi8(red, index);
        const __m256i bg_low = _mm256_unpacklo_epi8(b, g), bg_high = _mm256_unpackhi_epi8(b, g);
        const __m256i ra_low = _mm256_unpacklo_epi8(r, alpha);
        const __m256i ra_high = _mm256_unpackhi_epi8(r, alpha);
        // In each 128-bit lane: pixels 0-3, 4-7, 8-11 and 12-15 of that lane's sixteen.
        const __m256i p0 = _mm256_unpacklo_epi16(bg_low, ra_low);
        const __m256i p1 = _mm256_unpackhi_epi16(bg_low, ra_low);
        const __m256i p2 = _mm256_unpacklo_epi16(bg_high, ra_high);
        const __m256i p3 = _mm256_unpackhi_epi16(bg_high, ra_high);
        _mm256_storeu_si256(out++, _mm256_permute2x128_si256(p0, p1, 0x20));
        _mm256_storeu_si256(out++, _mm256_permute2x128_si256(p2, p3, 0x20));
        _mm256_storeu_si256(out++, _mm256_permute2x128_si256(p0, p1, 0x31));
        _mm256_storeu_si256(out++, _mm256_permute2x128_si256(p2, p3, 0x31));
    }
}
#endif

static_assert(packed_row_bytes % 64 == 0, "a row is whole steps of the permuting conversion");

#if defined(__x86_64__)
// _mm512_shuffle_i64x2 with every lane kept: GCC 12 takes the plain form's undefined merge
// source for a value used uninitialised.
template <int Order>
[[gnu::target("avx512f")]] __m512i shuffle_lanes(__m512i a, __m512i b) {
    return _mm512_maskz_shuffle_i64x2(0xff, a, b, Order);
}

// Sixty-four pixels at a time: each colour channel is a 256-byte table, looked up as two
// 128-byte halves by two-table byte permutes and chosen between by each index's top bit; the
// channels are then interleaved into pixels. A row is ten such steps.
[[gnu::target("avx512f,avx512bw,avx512vbmi")]] void render_packed_vbmi(const uint8_t* indices,
                                                                       const Colours256& colours,
                                                                       uint32_t* pixels,
                                                                       uint32_t count) {
    alignas(64) uint8_t channel[3][256];
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) channel[c][i] = uint8_t(colours[i] >> (8 * c));
    __m512i table[3][4];
    for (int c = 0; c < 3; ++c)
        for (int q = 0; q < 4; ++q) table[c][q] = _mm512_load_si512(channel[c] + 64 * q);
    const __m512i alpha = _mm512_set1_epi8(char(0xff));
    for (uint32_t i = 0; i < count; i += 64) {
        const __m512i index = _mm512_loadu_si512(indices + i);
        const __mmask64 high = _mm512_movepi8_mask(index);
        __m512i level[3];
        for (int c = 0; c < 3; ++c) {
            const __m512i low = _mm512_permutex2var_epi8(table[c][0], index, table[c][1]);
            const __m512i top = _mm512_permutex2var_epi8(table[c][2], index, table[c][3]);
            level[c] = _mm512_mask_blend_epi8(high, low, top);
        }
        const __m512i bg_low = _mm512_unpacklo_epi8(level[0], level[1]);
        const __m512i bg_high = _mm512_unpackhi_epi8(level[0], level[1]);
        const __m512i ra_low = _mm512_unpacklo_epi8(level[2], alpha);
        const __m512i ra_high = _mm512_unpackhi_epi8(level[2], alpha);
        // In each 128-bit lane L: pixels 16L + 0-3, 4-7, 8-11 and 12-15.
        const __m512i p0 = _mm512_unpacklo_epi16(bg_low, ra_low);
        const __m512i p1 = _mm512_unpackhi_epi16(bg_low, ra_low);
        const __m512i p2 = _mm512_unpacklo_epi16(bg_high, ra_high);
        const __m512i p3 = _mm512_unpackhi_epi16(bg_high, ra_high);
        const __m512i p01_low = shuffle_lanes<0x44>(p0, p1);
        const __m512i p23_low = shuffle_lanes<0x44>(p2, p3);
        const __m512i p01_high = shuffle_lanes<0xee>(p0, p1);
        const __m512i p23_high = shuffle_lanes<0xee>(p2, p3);
        _mm512_storeu_si512(pixels + i, shuffle_lanes<0x88>(p01_low, p23_low));
        _mm512_storeu_si512(pixels + i + 16, shuffle_lanes<0xdd>(p01_low, p23_low));
        _mm512_storeu_si512(pixels + i + 32, shuffle_lanes<0x88>(p01_high, p23_high));
        _mm512_storeu_si512(pixels + i + 48, shuffle_lanes<0xdd>(p01_high, p23_high));
    }
}
#endif

}  // namespace

void render_portable(const Chips& state, uint32_t* pixels, int first_row, int rows) {
    portable(state, colours_of(state.palette), pixels, first_row, rows);
}

bool render_shuffled([[maybe_unused]] const Chips& state, [[maybe_unused]] uint32_t* pixels,
                     [[maybe_unused]] int first_row, [[maybe_unused]] int rows) {
#if defined(__x86_64__)
    if (host_features().avx2) {
        render_avx2(state, colours_of(state.palette), pixels, first_row, rows);
        return true;
    }
    if (host_features().ssse3) {
        render_ssse3(state, colours_of(state.palette), pixels, first_row, rows);
        return true;
    }
#endif
    return false;
}

Colours256 colours_of(const Palette256& entries) {
    Colours256 colours;
    for (int i = 0; i < 256; ++i) {
        const PaletteEntry256& e = entries[i];
        colours[i] = 0xff000000u | uint32_t(e.red) << 16 | uint32_t(e.green) << 8 | e.blue;
    }
    return colours;
}

void render_packed_portable(const PackedPixels& packed, const Colours256& colours, uint32_t* pixels,
                            int first_row, int rows) {
    const uint8_t* index = packed.bytes().data() + std::size_t(first_row) * packed_row_bytes;
    const std::size_t count = std::size_t(rows) * packed_row_bytes;
    for (std::size_t i = 0; i < count; ++i) pixels[i] = colours[index[i]];
}

bool render_packed_permuted([[maybe_unused]] const PackedPixels& packed,
                            [[maybe_unused]] const Colours256& colours,
                            [[maybe_unused]] uint32_t* pixels, [[maybe_unused]] int first_row,
                            [[maybe_unused]] int rows) {
#if defined(__x86_64__)
    if (host_features().avx512vbmi) {
        render_packed_vbmi(packed.bytes().data() + std::size_t(first_row) * packed_row_bytes,
                           colours, pixels, uint32_t(rows) * packed_row_bytes);
        return true;
    }
#endif
    return false;
}

void render_packed(const PackedPixels& packed, const Colours256& colours, uint32_t* pixels,
                   int first_row, int rows) {
    if (!render_packed_permuted(packed, colours, pixels, first_row, rows))
        render_packed_portable(packed, colours, pixels, first_row, rows);
}

void render_rows(const Chips& state, uint32_t* pixels, int first_row, int rows) {
    if (state.crt.screen() == ScreenMode::colours256) {
        render_packed(state.packed.pixels, colours_of(state.palette.entries256), pixels, first_row,
                      rows);
        return;
    }
    if (!render_shuffled(state, pixels, first_row, rows))
        render_portable(state, pixels, first_row, rows);
}

}  // namespace machine
