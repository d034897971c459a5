// Drawing contexts: a foreground colour (and a background and a fill pattern) for the drawing
// calls.
#pragma once

#include <cstdint>

namespace zet {

constexpr int context_count = 32;

// Mask bits of ZetNewContext: which fields come from the values.
constexpr uint16_t context_function_bit = 0x0001;
constexpr uint16_t context_foreground_bit = 0x0004;
constexpr uint16_t context_background_bit = 0x0008;
constexpr uint16_t context_pattern_bit = 0x8000;

struct ZetContextValues {
    int16_t function = 0;
    int16_t foreground = 0;
    int16_t background = 0;
    const uint8_t* pattern = nullptr;  // 8 bytes
};

struct Context {
    uint8_t in_use = 0;
    int16_t function = 0;              // kept, never read by a drawing call
    int16_t foreground = 0;            // the colour of every drawing call
    int16_t background = 0;            // kept, never read by a drawing call
    const uint8_t* pattern = nullptr;  // fill of ZetFillBox; null is the solid pattern
};

using ZetContext = Context*;  // null reports a failure

}  // namespace zet
