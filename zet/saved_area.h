// A saved screen area's header and how its bytes lie on each screen. The header's four words
// are the same on both: byte column x >> 3, first row y, B = (width >> 3) + 2 byte columns
// (8 pixels each), h rows. On the 16-colour screen a row holds B bytes of each plane in the
// order 0xA800, 0xB000, 0xB800, 0xE000; on the 256-colour screen it holds the 8 x B pixels of
// those columns, a byte each, cut to the screen (rows and columns off it are not kept).
#pragma once

#include <cstdint>

#include "machine/host/machine.h"

namespace zet {

struct AreaHeader {
    int16_t column = 0;
    int16_t row = 0;
    int16_t bytes_per_row = 0;  // B
    int16_t rows = 0;
};

// The rows of an area a copy holds, on one screen.
struct AreaRows {
    int32_t x = 0, y = 0;    // the first row's first pixel on the 256-colour screen
    uint32_t row_bytes = 0;  // the bytes of one row as saved
    uint32_t rows = 0;       // the rows saved
    uint32_t bytes() const { return row_bytes * rows; }
};

// Where the area of `h` lies on `screen`, and the bytes its place must hold however it is cut.
AreaRows area_rows(machine::ScreenMode screen, const AreaHeader& h);
uint32_t area_room(machine::ScreenMode screen, const AreaHeader& h);

// Rows [first, first + count) of an area, between `screen` and the host; the GRCG is off and the
// cursor hidden.
void copy_area_out(machine::Machine& m, machine::ScreenMode screen, const AreaHeader& h,
                   uint32_t first, uint32_t count, uint8_t* dst);
void copy_area_in(machine::Machine& m, machine::ScreenMode screen, const AreaHeader& h,
                  uint32_t first, uint32_t count, const uint8_t* src);

}  // namespace zet
