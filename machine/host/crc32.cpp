#include "machine/host/crc32.h"

#include <array>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "machine/chips/host_features.h"

namespace machine {

namespace {

// Eight tables of the reflected polynomial: table k carries a byte k bytes further on, so that
// eight bytes take one step.
constexpr std::array<std::array<uint32_t, 256>, 8> tables = [] {
    std::array<std::array<uint32_t, 256>, 8> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit) c = c & 1 ? 0xedb88320 ^ (c >> 1) : c >> 1;
        t[0][i] = c;
    }
    for (std::size_t k = 1; k < t.size(); ++k)
        for (std::size_t i = 0; i < 256; ++i) t[k][i] = t[k - 1][i] >> 8 ^ t[0][t[k - 1][i] & 0xff];
    return t;
}();

uint32_t word32(const uint8_t* b) {
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// The register `state` (not complemented) carried over `n` bytes, eight at a step.
uint32_t crc32_tables(uint32_t state, const uint8_t* bytes, std::size_t n) {
    for (; n >= 8; bytes += 8, n -= 8) {
        const uint32_t low = state ^ word32(bytes), high = word32(bytes + 4);
        state = tables[7][low & 0xff] ^ tables[6][low >> 8 & 0xff] ^ tables[5][low >> 16 & 0xff] ^
                tables[4][low >> 24] ^ tables[3][high & 0xff] ^ tables[2][high >> 8 & 0xff] ^
                tables[1][high >> 16 & 0xff] ^ tables[0][high >> 24];
    }
    for (; n > 0; ++bytes, --n) state = tables[0][(state ^ *bytes) & 0xff] ^ state >> 8;
    return state;
}

#if defined(__x86_64__)
// Folding: four vectors laid over the first bytes, each 128-bit lane carried on over the next
// by carry-less multiplies with x^(D+32) and x^(D-32) modulo the polynomial, bit-reflected, D
// the bits the four vectors span. The register's start goes into the first word; what the
// vectors hold at the end is congruent to all the bytes folded, so the register from 0 over
// them and on over the rest gives the CRC of the whole.

// Vectors of 16 bytes, D = 512.
[[gnu::target("pclmul")]] uint32_t crc32_folded16(uint32_t crc, const uint8_t* bytes,
                                                  std::size_t n) {
    const __m128i step = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
    auto load = [](const uint8_t* at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    };
    __m128i lanes[4];
    for (int i = 0; i < 4; ++i) lanes[i] = load(bytes + 16 * i);
    lanes[0] = _mm_xor_si128(lanes[0], _mm_cvtsi32_si128(int(~crc)));
    std::size_t at = 64;
    for (; n - at >= 64; at += 64)
        for (int i = 0; i < 4; ++i) {
            const __m128i low = _mm_clmulepi64_si128(lanes[i], step, 0x00);
            const __m128i high = _mm_clmulepi64_si128(lanes[i], step, 0x11);
            lanes[i] = _mm_xor_si128(_mm_xor_si128(low, high), load(bytes + at + 16 * i));
        }
    alignas(16) uint8_t folded[64];
    for (int i = 0; i < 4; ++i)
        _mm_store_si128(reinterpret_cast<__m128i*>(folded + 16 * i), lanes[i]);
    return ~crc32_tables(crc32_tables(0, folded, sizeof folded), bytes + at, n - at);
}

// Vectors of 64 bytes, D = 2048.
[[gnu::target("avx512f,vpclmulqdq")]] uint32_t crc32_folded64(uint32_t crc, const uint8_t* bytes,
                                                              std::size_t n) {
    constexpr long long up = 0x11542778a, down = 0x1322d1430;
    const __m512i step = _mm512_set_epi64(down, up, down, up, down, up, down, up);
    __m512i lanes[4];
    for (int i = 0; i < 4; ++i) lanes[i] = _mm512_loadu_si512(bytes + 64 * i);
    lanes[0] = _mm512_xor_si512(lanes[0], _mm512_maskz_set1_epi32(1, int(~crc)));
    std::size_t at = 256;
    for (; n - at >= 256; at += 256)
        for (int i = 0; i < 4; ++i) {
            const __m512i low = _mm512_clmulepi64_epi128(lanes[i], step, 0x00);
            const __m512i high = _mm512_clmulepi64_epi128(lanes[i], step, 0x11);
            lanes[i] =
                _mm512_ternarylogic_epi64(low, high, _mm512_loadu_si512(bytes + at + 64 * i), 0x96);
        }
    alignas(64) uint8_t folded[256];
    for (int i = 0; i < 4; ++i) _mm512_store_si512(folded + 64 * i, lanes[i]);
    return ~crc32_tables(crc32_tables(0, folded, sizeof folded), bytes + at, n - at);
}
#endif

}  // namespace

uint32_t crc32(uint32_t crc, const uint8_t* bytes, std::size_t n) {
#if defined(__x86_64__)
    // Below these lengths a folding's setup costs more than the tables take.
    if (n >= 1024 && host_features().avx512clmul) return crc32_folded64(crc, bytes, n);
    if (n >= 128 && host_features().clmul) return crc32_folded16(crc, bytes, n);
#endif
    return ~crc32_tables(~crc, bytes, n);
}

}  // namespace machine
