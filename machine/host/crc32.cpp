#include "machine/host/crc32.h"

#include <libdeflate.h>

#include <array>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "machine/chips/host_features.h"

namespace machine {

namespace {

#if defined(__x86_64__)
// A byte at a time, for what the folding leaves: libdeflate's first call asks the processor
// for its features, which costs more on a virtual machine than these few hundred bytes take.
constexpr std::array<uint32_t, 256> byte_table = [] {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit) c = c & 1 ? 0xedb88320 ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}();

// The register `state` (not complemented) carried over `n` bytes.
uint32_t crc32_bytes(uint32_t state, const uint8_t* bytes, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        state = byte_table[(state ^ bytes[i]) & 0xff] ^ (state >> 8);
    return state;
}

// Below this the folding's setup costs more than libdeflate takes.
constexpr std::size_t fold_from = 1024;

// Four vectors of 64 bytes are folded over the bytes, each 128-bit lane carried 2048 bits on
// by carry-less multiplies with x^(2048+32) and x^(2048-32) modulo the polynomial,
// bit-reflected. The 256 bytes left are congruent to all the bytes folded, so their CRC
// continued over the rest is the CRC of the whole.
[[gnu::target("avx512f,vpclmulqdq")]] uint32_t crc32_folded(uint32_t crc, const uint8_t* bytes,
                                                            std::size_t n) {
    constexpr long long up = 0x11542778a, down = 0x1322d1430;
    const __m512i step = _mm512_set_epi64(down, up, down, up, down, up, down, up);
    __m512i lanes[4];
    for (int i = 0; i < 4; ++i) lanes[i] = _mm512_loadu_si512(bytes + 64 * i);
    // The register's start, as a CRC-32 takes it: the complement of `crc` over the first word.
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
    // The register's start went into the first word; it starts at 0 over what it left.
    return ~crc32_bytes(crc32_bytes(0, folded, sizeof folded), bytes + at, n - at);
}
#endif

}  // namespace

uint32_t crc32(uint32_t crc, const uint8_t* bytes, std::size_t n) {
#if defined(__x86_64__)
    if (n >= fold_from && host_features().avx512clmul) return crc32_folded(crc, bytes, n);
#endif
    return uint32_t(libdeflate_crc32(crc, bytes, n));
}

}  // namespace machine
