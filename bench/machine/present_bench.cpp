// What a window's present costs: the bytes converted and uploaded for one changed cell of the
// editor's main window against those of a whole frame, and the time of a whole present after a
// full-screen change against a memcpy of the frame; on the 256-colour screen the time of a whole
// present against a memcpy of the frame, and of a present of one changed row against a whole. The
// sdl front end runs as programs run it, from its library, on SDL's dummy video driver: as on a
// display without a graphics processor, the rows are converted into the window's own pixels, shown
// nowhere.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/machine/frame_baseline.h"
#include "machine/chips/packed.h"
#include "machine/chips/ports.h"
#include "machine/front_ends/front_end_sdl.h"
#include "machine/host/machine.h"

namespace {

using machine::screen_height;
using machine::screen_width;

// The sdl front end, with a count of the bytes of the rows it is given: each is converted once
// and shown once.
class Counted final : public machine::FrontEnd {
  public:
    explicit Counted(std::unique_ptr<machine::FrontEnd> window) : window_(std::move(window)) {}
    double bytes = 0;

    bool has_pointer() const override { return window_->has_pointer(); }
    machine::PointerSample pointer() override { return window_->pointer(); }
    void pump(machine::KeyBuffer& keys) override { window_->pump(keys); }
    bool shows_screen() const override { return window_->shows_screen(); }
    void present(const machine::Frame& frame) override {
        for (const machine::RowRun& run : frame.changed())
            bytes += 2.0 * run.count * screen_width * sizeof(uint32_t);
        window_->present(frame);
    }
    bool lost_picture() override { return window_->lost_picture(); }
    void show_cursor(bool shown) override { window_->show_cursor(shown); }
    void wait(std::chrono::steady_clock::time_point deadline) override { window_->wait(deadline); }

  private:
    std::unique_ptr<machine::FrontEnd> window_;
};

struct Rig {
    Rig() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        machine::Config config;
        config.virtual_clock = true;
        m = std::make_unique<machine::Machine>(config);
        std::string error;
        auto window = machine::make_sdl({config.scale}, error);
        if (!window) throw std::runtime_error(error);
        auto owned = std::make_unique<Counted>(std::move(window));
        counted = owned.get();
        m->set_front_end(std::move(owned));
        m->advance_retraces(1);  // the first, whole present
        counted->bytes = 0;
    }
    std::unique_ptr<machine::Machine> m;
    Counted* counted = nullptr;
};

// Fills the box (x, y, width, height) through the GRCG in colour `colour`.
void fill_box(machine::Machine& m, int x, int y, int width, int height, uint8_t colour) {
    m.outp(machine::port_grcg_mode, 0xc0);
    for (int p = 0; p < 4; ++p) m.outp(machine::port_grcg_tile, colour & (1 << p) ? 0xff : 0x00);
    for (int row = y; row < y + height; ++row) {
        std::array<uint8_t, 80> masks{};
        for (int px = x; px < x + width; ++px)
            masks[std::size_t(px >> 3)] |= machine::pixel_mask(px);
        for (int at = x >> 3; at <= (x + width - 1) >> 3; ++at)
            m.grcg_write(uint16_t(machine::plane_offset(at * 8, row)), masks[std::size_t(at)]);
    }
    m.outp(machine::port_grcg_mode, 0x00);
}

void report(benchmark::State& state, const Rig& rig) {
    state.counters["bytes"] =
        benchmark::Counter(rig.counted->bytes, benchmark::Counter::kAvgIterations);
}

// A cell of the main window's colour table, 12 x 14 pixels, drawn in another colour each time.
void present_one_cell(benchmark::State& state) {
    Rig rig;
    uint8_t colour = 0;
    for (auto _ : state) {
        fill_box(*rig.m, 352 + 2 + 12 * 3, 40 + 57 + 14, 12, 14, uint8_t(++colour & 15));
        rig.m->advance_retraces(1);
    }
    report(state, rig);
}
BENCHMARK(present_one_cell);

// A palette change shows every pixel in a new colour.
void present_whole_frame(benchmark::State& state) {
    Rig rig;
    uint8_t level = 0;
    for (auto _ : state) {
        rig.m->outp(machine::port_palette_index, 0);
        rig.m->outp(machine::port_palette_green, uint8_t(++level & 15));
        rig.m->advance_retraces(1);
    }
    report(state, rig);
}
BENCHMARK(present_whole_frame);

// The same on the 256-colour screen: a change of its palette shows every pixel anew, against a
// row of packed pixels drawn in another colour each time, each through the linear window.
struct Rig256 : Rig {
    Rig256() {
        m->outp(machine::port_mode_flip_flop_2, 0x07);
        m->outp(machine::port_mode_flip_flop_2, 0x21);
        m->memory_write(machine::register_linear_window, 1);
        for (int y = 0; y < screen_height; ++y)
            m->linear_fill(machine::linear_window + uint32_t(y) * screen_width, uint8_t(y),
                           screen_width);
        m->advance_retraces(1);
        counted->bytes = 0;
    }
};

void present_whole_frame_256(benchmark::State& state) {
    Rig256 rig;
    uint8_t level = 0;
    for (auto _ : state) {
        rig.m->outp(machine::port_palette_index, 0);
        rig.m->outp(machine::port_palette_green, ++level);
        rig.m->advance_retraces(1);
    }
    report(state, rig);
}
BENCHMARK(present_whole_frame_256);

void present_one_row_256(benchmark::State& state) {
    Rig256 rig;
    uint8_t colour = 0;
    for (auto _ : state) {
        rig.m->linear_fill(machine::linear_window + 200 * screen_width, ++colour, screen_width);
        rig.m->advance_retraces(1);
    }
    report(state, rig);
}
BENCHMARK(present_one_row_256);

BENCHMARK(machine_bench::memcpy_frame)->Name("memcpy_frame");

}  // namespace

BENCHMARK_MAIN();
