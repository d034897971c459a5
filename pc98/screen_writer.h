// How the drawing primitives reach the screen: one writer for the four planes through the GRCG,
// one for the packed screen of 256 colours through the linear window. The display picks one at
// graphics start; every primitive then goes through it a span, a column or a row of masks at a
// time, never asking again which screen it draws on.
//
// Coordinates are on the screen: the primitives cut every shape to it first. A pattern is 8
// bytes, screen row y taking byte (y & 7); a mask byte covers the 8 pixels of a byte column,
// the leftmost in bit 7.
#pragma once

#include <cstdint>

namespace pc98 {

class ScreenWriter {
  public:
    virtual ~ScreenWriter() = default;

    // The screen made ready for drawing, at graphics start.
    virtual void start() = 0;
    // A drawing stretch begins or ends (the GRCG on or off).
    virtual void drawing(bool on) = 0;
    // The colour of the writes that follow; on the planes each tile takes `tile_byte` or 0.
    virtual void set_color(int16_t color, uint8_t tile_byte) = 0;

    // Pixels x_begin to x_end - 1 of `rows` rows from row y on, where the pattern has them.
    virtual void fill(int y, int rows, int x_begin, int x_end, const uint8_t* pattern) = 0;
    // Pixel column x of rows y_begin to y_end - 1, where the pattern has it.
    virtual void column(int x, int y_begin, int y_end, const uint8_t* pattern) = 0;
    virtual void point(int x, int y) = 0;
    // `rows` rows from row y on of `columns` masks each for the byte columns from
    // `first_column` on; a row of masks lies `stride` bytes after the one before.
    virtual void mask_rows(int y, int rows, int first_column, int columns, const uint8_t* masks,
                           int stride) = 0;

    // The XOR drawings (xor_color), GRCG off.
    virtual void xor_span(int y, int x_begin, int x_end, uint8_t pattern_byte) = 0;
    virtual void xor_column(int x, int y_begin, int y_end, const uint8_t* pattern) = 0;

    virtual int16_t pixel(int x, int y) = 0;
};

}  // namespace pc98
