// The two ways the screen is turned into 32-bit pixels; render_rows takes the faster one the
// processor has.
#pragma once

#include <cstdint>

#include "machine/chips/chips.h"
#include "machine/chips/screen.h"

namespace machine {

// Rows [first_row, first_row + rows) of the 640 x 400 screen into `pixels`, row after row from
// the first, 0xAARRGGBB through the palette, in plain C++.
void render_portable(const Chips& state, uint32_t* pixels, int first_row = 0,
                     int rows = screen_height);
// The same 16 or 32 pixels at a time with byte shuffles; false when the processor has none.
bool render_shuffled(const Chips& state, uint32_t* pixels, int first_row = 0,
                     int rows = screen_height);
void render_rows(const Chips& state, uint32_t* pixels, int first_row = 0, int rows = screen_height);

}  // namespace machine
