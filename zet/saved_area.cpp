/*
 * Turns a saved area's header into screen addresses and copies its rows between video memory and a
 * host buffer. Both copy functions first ask area_rows what survives on the given screen, then
 * take either the planar path, addressed straight from the header, or the linear path, addressed
 * from the cut rectangle. Callers can size a buffer with area_room and copy in slices of rows, as
 * long as both directions use the same header and screen.
 */
#include "zet/saved_area.h"

#include <algorithm>

#include "machine/chips/packed.h"

namespace zet {
namespace {

using machine::ScreenMode;

// 80 bytes make one plane row: row 10, column 2, r 3 gives 13 * 80 + 2 = 1042.
uint16_t plane_address(const AreaHeader& h, uint32_t r) {
    return uint16_t((h.row + int32_t(r)) * 80 + h.column);
}

// A header's B below 1 copies nothing, as its rows hold nothing; nor do rows below 1.
uint32_t columns_of(const AreaHeader& h) {
    return h.bytes_per_row > 0 ? uint32_t(h.bytes_per_row) : 0;
}
uint32_t rows_of(const AreaHeader& h) {
    return h.rows > 0 ? uint32_t(h.rows) : 0;
}

uint32_t linear_address(const AreaRows& a, uint32_t r) {
    return machine::linear_window + uint32_t(a.y + int32_t(r)) * machine::packed_row_bytes +
           uint32_t(a.x);
}

}  // namespace

AreaRows area_rows(ScreenMode screen, const AreaHeader& h) {
    // Nothing is cut on this screen, and x and y stay 0 because plane_address works from the
    // header alone.
    if (screen == ScreenMode::colours16) return {0, 0, 4 * columns_of(h), rows_of(h)};
    // With column -1 and B 4, the pixels run from -8 to 24; left becomes 0 and right stays 24, so
    // a saved row has 24 bytes instead of 32.
    const int32_t left = std::max<int32_t>(8 * int32_t(h.column), 0);
    const int32_t right =
        std::min<int32_t>(8 * (int32_t(h.column) + int32_t(columns_of(h))), machine::screen_width);
    const int32_t top = std::max<int32_t>(h.row, 0);
    const int32_t bottom =
        std::min<int32_t>(int32_t(h.row) + int32_t(rows_of(h)), machine::screen_height);
    // An area wholly off the screen, or an empty one, yields row_bytes 0, which makes both copy
    // functions return at once.
    if (left >= right || top >= bottom) return {};
    return {left, top, uint32_t(right - left), uint32_t(bottom - top)};
}

uint32_t area_room(ScreenMode screen, const AreaHeader& h) {
    // Taken from the uncut header, so the room is never less than what area_rows reports for the
    // same area.
    const uint32_t per_column = screen == ScreenMode::colours16 ? 4 : 8;
    return per_column * columns_of(h) * rows_of(h);
}

void copy_area_out(machine::Machine& m, ScreenMode screen, const AreaHeader& h, uint32_t first,
                   uint32_t count, uint8_t* dst) {
    // On the 256-colour screen `first` counts from the cut top, not from the header's row. `count`
    // is not held to a.rows, so the caller must keep first + count within it.
    const AreaRows a = area_rows(screen, h);
    if (a.row_bytes == 0 || count == 0) return;
    if (screen == ScreenMode::colours16)
        m.vram_copy_area_out(plane_address(h, first), uint16_t(columns_of(h)), uint16_t(count),
                             dst);
    else
        m.linear_read_rect(linear_address(a, first), a.row_bytes, count, dst);
}

void copy_area_in(machine::Machine& m, ScreenMode screen, const AreaHeader& h, uint32_t first,
                  uint32_t count, const uint8_t* src) {
    const AreaRows a = area_rows(screen, h);
    if (a.row_bytes == 0 || count == 0) return;
    if (screen == ScreenMode::colours16)
        m.vram_copy_area_in(plane_address(h, first), uint16_t(columns_of(h)), uint16_t(count), src);
    else
        m.linear_write_rect(linear_address(a, first), a.row_bytes, count, src);
}

}  // namespace zet
