// A span on many rows, a vector at a time. A row is 80 words, a whole number of vectors of any
// width, so every row's span has the same alignment: the two vectors that hold its ends take
// the same masks on every row, worked out once, and each row is a read, modify and write of
// those two and plain aligned stores between them.
#include "machine/chips/span_fill.h"

#include <cstring>

#include "machine/chips/host_features.h"
#include "machine/chips/screen.h"

namespace machine {
namespace {

// The bits that span word i of n takes.
uint32_t span_bits(int64_t i, uint32_t n, SpanMasks masks) {
    if (i < 0 || i >= n) return 0;
    if (n == 1) return every_lane(masks.first & masks.last);
    if (i == 0) return every_lane(masks.first);
    return every_lane(i == n - 1 ? masks.last : masks.middle);
}

// What a vector whose lane 0 is span word `first` keeps of its words and what it sets.
template <class V>
[[gnu::always_inline]] inline void edge_lanes(int64_t first, uint32_t n, uint32_t value,
                                              SpanMasks masks, V& keep, V& set) {
    for (uint32_t lane = 0; lane < sizeof(V) / 4; ++lane) {
        const uint32_t bits = span_bits(first + lane, n, masks);
        keep[lane] = ~bits;
        set[lane] = value & bits;
    }
}

template <class V>
[[gnu::always_inline]] inline void blend_vector(uint32_t* at, const V& keep, const V& set) {
    V v;
    std::memcpy(&v, at, sizeof v);
    v = (v & keep) | set;
    std::memcpy(at, &v, sizeof v);
}

template <class V>
[[gnu::always_inline]] inline void fill_rows_with(Planes& planes, uint32_t offset, uint32_t count,
                                                  uint32_t rows, uint32_t value, SpanMasks masks) {
    constexpr uint32_t lanes = sizeof(V) / 4;
    static_assert(row_bytes % lanes == 0 && alignof(Planes) % sizeof(V) == 0);
    uint32_t head = offset & ~(lanes - 1);
    uint32_t tail = (offset + count - 1) & ~(lanes - 1);
    V head_keep, head_set, tail_keep, tail_set;
    edge_lanes(int64_t(head) - offset, count, value, masks, head_keep, head_set);
    edge_lanes(int64_t(tail) - offset, count, value, masks, tail_keep, tail_set);
    const uint32_t middle_bits = every_lane(masks.middle);
    const V middle_keep = V{} + ~middle_bits, middle_set = V{} + (value & middle_bits);
    const bool solid = masks.middle == 0xff;
    uint32_t* words = planes.words();
    for (uint32_t row = 0; row < rows; ++row, head += row_bytes, tail += row_bytes) {
        blend_vector(words + head, head_keep, head_set);
        if (tail == head) continue;
        for (uint32_t at = head + lanes; at < tail; at += lanes) {
            if (solid)
                std::memcpy(words + at, &middle_set, sizeof middle_set);
            else
                blend_vector(words + at, middle_keep, middle_set);
        }
        blend_vector(words + tail, tail_keep, tail_set);
    }
}

using Words4 = uint32_t __attribute__((vector_size(16)));

void fill_rows_portable(Planes& planes, uint32_t offset, uint32_t count, uint32_t rows,
                        uint32_t value, SpanMasks masks) {
    fill_rows_with<Words4>(planes, offset, count, rows, value, masks);
}

#if defined(__x86_64__)
using Words8 = uint32_t __attribute__((vector_size(32)));
using Words16 = uint32_t __attribute__((vector_size(64)));

[[gnu::target("avx2")]] void fill_rows_avx2(Planes& planes, uint32_t offset, uint32_t count,
                                            uint32_t rows, uint32_t value, SpanMasks masks) {
    fill_rows_with<Words8>(planes, offset, count, rows, value, masks);
}

[[gnu::target("avx512f")]] void fill_rows_avx512(Planes& planes, uint32_t offset, uint32_t count,
                                                 uint32_t rows, uint32_t value, SpanMasks masks) {
    fill_rows_with<Words16>(planes, offset, count, rows, value, masks);
}
#endif

}  // namespace

const std::vector<FillSpanRows>& host_span_fills() {
    static const std::vector<FillSpanRows> fills = [] {
        std::vector<FillSpanRows> f;
#if defined(__x86_64__)
        if (host_features().avx512f) f.push_back(fill_rows_avx512);
        if (host_features().avx2) f.push_back(fill_rows_avx2);
#endif
        f.push_back(fill_rows_portable);
        return f;
    }();
    return fills;
}

const FillSpanRows fill_span_rows = host_span_fills().front();

}  // namespace machine
