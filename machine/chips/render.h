// The ways either screen is turned into 32-bit pixels; render_rows takes the fastest one the
// processor has for the screen shown.
#pragma once

#include <array>
#include <cstdint>

#include "machine/chips/chips.h"
#include "machine/chips/screen.h"

namespace machine {

// The planes' rows [first_row, first_row + rows) of the 640 x 400 screen into `pixels`, row after
// row from the first, 0xAARRGGBB through the 16-colour palette, in plain C++.
void render_portable(const Chips& state, uint32_t* pixels, int first_row = 0,
                     int rows = screen_height);
// The same 16 or 32 pixels at a time with byte shuffles; false when the processor has none.
bool render_shuffled(const Chips& state, uint32_t* pixels, int first_row = 0,
                     int rows = screen_height);

// The 256-colour palette's entries as 0xAARRGGBB.
using Colours256 = std::array<uint32_t, 256>;
Colours256 colours_of(const Palette256& entries);
// The packed screen's rows, each pixel's byte through `colours`, in plain C++.
void render_packed_portable(const PackedPixels& packed, const Colours256& colours, uint32_t* pixels,
                            int first_row, int rows);
// The same 64 pixels at a time with byte permutes; false when the processor has none.
bool render_packed_permuted(const PackedPixels& packed, const Colours256& colours, uint32_t* pixels,
                            int first_row, int rows);
// The faster of the two.
void render_packed(const PackedPixels& packed, const Colours256& colours, uint32_t* pixels,
                   int first_row, int rows);

// The screen the machine shows, by the fastest way the processor has.
void render_rows(const Chips& state, uint32_t* pixels, int first_row = 0, int rows = screen_height);

}  // namespace machine
