// Fills of one span on many rows of the planes, as a box is drawn: the first and the last byte
// of each row's span with masks of their own, the bytes between with a third.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/chips/planes.h"

namespace machine {

// The masks of a span's bytes. A span of one byte takes first & last; one of two bytes has no
// byte between.
struct SpanMasks {
    uint8_t first;
    uint8_t middle;
    uint8_t last;
};

// Sets, of every mask's bits, those of `value` in each lane of the span's words, on `rows` rows
// of `count` words from `offset` on, a row 80 words below the one before. The whole area lies
// in the planes: offset + 80 (rows - 1) + count <= plane_bytes, count >= 1.
using FillSpanRows = void (*)(Planes& planes, uint32_t offset, uint32_t count, uint32_t rows,
                              uint32_t value, SpanMasks masks);
// The same fill for each vector width the host has, the widest first.
const std::vector<FillSpanRows>& host_span_fills();
// The widest, chosen once before main: no machine exists before then.
extern const FillSpanRows fill_span_rows;

}  // namespace machine
