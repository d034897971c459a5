// The writer of the 256-colour screen: the packed screen, a byte a pixel, through the machine's
// linear window. The GRCG takes no part: a colour is the byte written, and a row of masks is
// read, merged eight pixels at a time and written back whole.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/host/machine.h"
#include "pc98/screen_writer.h"

namespace pc98 {

class PackedWriter final : public ScreenWriter {
  public:
    explicit PackedWriter(machine::Machine& machine) : machine_(machine) {}

    void start() override;
    void drawing(bool) override {}
    void set_color(int16_t color, uint8_t) override { color_ = uint8_t(color); }
    void fill(int y, int rows, int x_begin, int x_end, const uint8_t* pattern) override;
    void column(int x, int y_begin, int y_end, const uint8_t* pattern) override;
    void point(int x, int y) override;
    void mask_rows(int y, int rows, int first_column, int columns, const uint8_t* masks,
                   int stride) override;
    void xor_span(int y, int x_begin, int x_end, uint8_t pattern_byte) override;
    void xor_column(int x, int y_begin, int y_end, const uint8_t* pattern) override;
    int16_t pixel(int x, int y) override;

  private:
    enum class Merge { color, flip };
    template <Merge merge>
    void merge_rows(int y, int rows, int first_column, int columns, const uint8_t* masks,
                    int stride);
    template <Merge merge>
    void merge_span(int y, int rows, int x_begin, int x_end, uint8_t pattern_byte);
    template <Merge merge>
    void merge_column(int x, int y_begin, int y_end, const uint8_t* pattern);

    machine::Machine& machine_;
    uint8_t color_ = 0;
    std::vector<uint8_t> pixels_;  // the rows being merged
};

}  // namespace pc98
