// The writer of the 16-colour screen: the four planes, drawn through the GRCG in
// read-modify-write mode with the colour in its tiles; XOR drawings and reads reach one plane
// at a time with the GRCG off.
#pragma once

#include "machine/host/machine.h"
#include "pc98/screen_writer.h"

namespace pc98 {

class PlaneWriter final : public ScreenWriter {
  public:
    explicit PlaneWriter(machine::Machine& machine) : machine_(machine) {}

    void start() override {}
    void drawing(bool on) override;
    void set_color(int16_t color, uint8_t tile_byte) override;
    void fill(int y, int rows, int x_begin, int x_end, const uint8_t* pattern) override;
    void column(int x, int y_begin, int y_end, const uint8_t* pattern) override;
    void point(int x, int y) override;
    void mask_rows(int y, int rows, int first_column, int columns, const uint8_t* masks,
                   int stride) override;
    void xor_span(int y, int x_begin, int x_end, uint8_t pattern_byte) override;
    void xor_column(int x, int y_begin, int y_end, const uint8_t* pattern) override;
    int16_t pixel(int x, int y) override;

  private:
    void span(int y, int rows, int x_begin, int x_end, uint8_t pattern_byte);
    void full_rows(int first_row, int last_row, const uint8_t* pattern);

    machine::Machine& machine_;
};

}  // namespace pc98
