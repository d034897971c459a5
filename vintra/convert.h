// One pass over a KCF input: header, then palette by palette read, resolve, rotate, write.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "vintra/settings.h"

namespace vintra {

// Destination entries 0..15 are source entries (n + k) mod 16; the index never goes negative,
// so a negative count rotates the other way.
void rotate_palette(InColor* destination, const InColor* source, int16_t n);

// Lists n entries at the end of `listing`: three hex digits at 12 bits, else three 8-bit levels.
void print_palette(std::string& listing, const InColor* entries, uint32_t n, uint8_t bits);

// The colour index of screen pixel (0, 0); nothing when the screen cannot be read (the reason
// has been reported).
using OriginPixel = std::function<std::optional<int16_t>()>;

// Converts `in` to `out` with the settings of `v`; 0 when every palette was written, 1 for a
// rejected head, an input too large for the working storage (nothing written), a record cut
// short, or a short write ("write error!"). Every failure says why on `err` in one line; the
// input is `input_name`, or the standard input when that is null. `in` is read unbuffered from
// here on. A verbose run takes every record through decoded colours, which it lists; a quiet one
// takes 12-bit records, and 3-byte records kept in their layout, as their own bytes. Both write
// the same output. While the settings still take the rotate count from the screen,
// `origin_pixel` gives it, read only for a run that writes records: one whose input is refused,
// or that writes a header alone, needs no screen. Nothing written, and 1, when it cannot be read.
int convert_palettes(Vintra& v, std::FILE* in, std::FILE* out, std::FILE* err,
                     const char* input_name = nullptr, const OriginPixel& origin_pixel = nullptr);

}  // namespace vintra
