// The GRCG's full-screen fill against four plain memsets and its single byte writes against
// the same writes on plain words, each on the virtual clock and on the real clock that every
// interactive run takes (there also the processor time of the whole process against the wall
// time), and render_rgba against a memcpy of the finished frame. After the run
// the ratios are printed with their targets.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/machine/frame_baseline.h"
#include "machine/chips/ports.h"
#include "machine/host/machine.h"
#include "machine/host/state.h"

namespace {

using machine::Machine;

machine::Config quiet() {
    machine::Config config;
    config.virtual_clock = true;
    return config;
}
machine::Config real_clock() {
    return machine::Config{};
}

void memset_four_planes(benchmark::State& state) {
    std::vector<std::vector<uint8_t>> planes(4, std::vector<uint8_t>(machine::plane_bytes));
    uint8_t value = 0;
    for (auto _ : state) {
        ++value;
        for (auto& plane : planes) std::memset(plane.data(), value, machine::screen_bytes);
        benchmark::DoNotOptimize(planes[0].data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(memset_four_planes);

// A span from x 3 to 636 on every row, as a box is filled: one call for all the rows, each row
// with its edge bytes.
void screen_fill(benchmark::State& state, const machine::Config& config) {
    Machine m(config);
    m.outp(machine::port_grcg_mode, 0xc0);
    for (uint8_t tile : {0xff, 0x00, 0xff, 0x00}) m.outp(machine::port_grcg_tile, tile);
    for (auto _ : state) {
        m.grcg_fill_span_rows(0, 80, machine::screen_height, {0x1f, 0xff, 0xf8});
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(m.state().planes.words());
}
void grcg_screen_fill(benchmark::State& state) {
    screen_fill(state, quiet());
}
BENCHMARK(grcg_screen_fill);
void grcg_screen_fill_real_clock(benchmark::State& state) {
    screen_fill(state, real_clock());
}
BENCHMARK(grcg_screen_fill_real_clock);
// The process's processor time while it draws on the real clock, the ticker thread's included:
// between retraces the ticker sleeps, so the whole comes to the drawing thread's wall time.
void drawing_real_clock_process_time(benchmark::State& state) {
    screen_fill(state, real_clock());
}
BENCHMARK(drawing_real_clock_process_time)->MeasureProcessCPUTime()->UseRealTime();

// Single byte writes, as lines and glyphs make them: every byte of the screen, each with a mask
// of its own, down the columns.
uint8_t write_mask(int x, int y) {
    return uint8_t(0x81 << ((x + y) & 7) | 0x18);
}
void byte_writes(benchmark::State& state, const machine::Config& config) {
    Machine m(config);
    m.outp(machine::port_grcg_mode, 0xc0);
    for (uint8_t tile : {0xff, 0x00, 0xff, 0x00}) m.outp(machine::port_grcg_tile, tile);
    for (auto _ : state) {
        for (int x = 0; x < 80; ++x)
            for (int y = 0; y < machine::screen_height; ++y)
                m.grcg_write(uint16_t(y * 80 + x), write_mask(x, y));
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(m.state().planes.words());
}
void grcg_byte_writes(benchmark::State& state) {
    byte_writes(state, quiet());
}
BENCHMARK(grcg_byte_writes);
void grcg_byte_writes_real_clock(benchmark::State& state) {
    byte_writes(state, real_clock());
}
BENCHMARK(grcg_byte_writes_real_clock);

// The same writes on plain interleaved words: the mask's bits of each plane's byte take the
// tile's.
void plain_byte_writes(benchmark::State& state) {
    std::vector<uint32_t> words(machine::plane_bytes);
    const uint32_t tiles = 0x00ff00ff;
    for (auto _ : state) {
        for (int x = 0; x < 80; ++x)
            for (int y = 0; y < machine::screen_height; ++y) {
                uint32_t& word = words[y * 80 + x];
                const uint32_t bits = write_mask(x, y) * 0x01010101u;
                word = (word & ~bits) | (tiles & bits);
            }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(words.data());
}
BENCHMARK(plain_byte_writes);

BENCHMARK(machine_bench::memcpy_frame)->Name("memcpy_frame");

void render_screen(benchmark::State& state) {
    Machine m(quiet());
    for (int p = 0; p < 4; ++p)
        for (int i = 0; i < machine::plane_bytes; ++i)
            m.state().planes.set_byte(p, uint32_t(i), uint8_t(i * (p + 3)));
    std::vector<uint32_t> frame(machine::screen_width * machine::screen_height);
    for (auto _ : state) {
        m.render_rgba(frame.data());
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(render_screen);

// Keeps each benchmark's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override {
        // With repetitions the median stands for the benchmark.
        for (const Run& run : runs)
            if (run.aggregate_name.empty() || run.aggregate_name == "median")
                times[run.run_name.str()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

void print_ratio(const RatioReporter& r, const char* subject, const char* base, double target) {
    auto s = r.times.find(subject), b = r.times.find(base);
    if (s == r.times.end() || b == r.times.end() || b->second <= 0) return;
    double ratio = s->second / b->second;
    std::printf("ratio %s / %s = %.2f (target at most %g): %s\n", subject, base, ratio, target,
                ratio <= target ? "met" : "NOT met");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_ratio(reporter, "grcg_screen_fill", "memset_four_planes", 2);
    print_ratio(reporter, "grcg_screen_fill_real_clock", "memset_four_planes", 1.3);
    print_ratio(reporter, "grcg_byte_writes_real_clock", "grcg_byte_writes", 1.5);
    print_ratio(reporter, "grcg_byte_writes", "plain_byte_writes", 2);
    print_ratio(reporter, "render_screen", "memcpy_frame", 5);
    benchmark::Shutdown();
    return 0;
}
