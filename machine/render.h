// The two ways the screen is turned into 32-bit pixels; Machine::render_rgba takes the faster
// one the processor has.
#pragma once

#include <cstdint>

namespace machine {

struct State;

// 640 x 400 pixels, 0xAARRGGBB, through the palette, in plain C++.
void render_portable(const State& state, uint32_t* pixels);
// The same sixteen pixels at a time with byte shuffles; false when the processor has none.
bool render_shuffled(const State& state, uint32_t* pixels);

}  // namespace machine
