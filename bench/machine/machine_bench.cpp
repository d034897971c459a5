// The GRCG's full-screen fill against four plain memsets, and render_rgba against a memcpy of
// the finished frame. After the run the ratios are printed with their targets.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "machine/state.h"

namespace {

using machine::Machine;

machine::Config quiet() {
    machine::Config config;
    config.virtual_clock = true;
    return config;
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

// The same bytes stored row by row with plain memsets: what any per-row fill costs on this host.
void memset_rows_four_planes(benchmark::State& state) {
    std::vector<std::vector<uint8_t>> planes(4, std::vector<uint8_t>(machine::plane_bytes));
    uint8_t value = 0;
    for (auto _ : state) {
        ++value;
        for (int y = 0; y < machine::screen_height; ++y)
            for (auto& plane : planes) std::memset(plane.data() + y * 80, value, 80);
        benchmark::DoNotOptimize(planes[0].data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(memset_rows_four_planes);

// A span from x 3 to 636 on every row: edge bytes one at a time, the middle as one block.
void grcg_screen_fill(benchmark::State& state) {
    Machine m(quiet());
    m.outp(0x7c, 0xc0);
    for (uint8_t tile : {0xff, 0x00, 0xff, 0x00}) m.outp(0x7e, tile);
    for (auto _ : state) {
        for (int y = 0; y < machine::screen_height; ++y) {
            uint16_t row = uint16_t(y * 80);
            m.grcg_write(row, 0x1f);
            m.grcg_fill(uint16_t(row + 1), 0xff, 78);
            m.grcg_write(uint16_t(row + 79), 0xf8);
        }
        benchmark::DoNotOptimize(m.state().planes.words());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(grcg_screen_fill);

void memcpy_frame(benchmark::State& state) {
    std::vector<uint32_t> source(machine::screen_width * machine::screen_height, 0xff123456);
    std::vector<uint32_t> frame(source.size());
    for (auto _ : state) {
        std::memcpy(frame.data(), source.data(), frame.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(memcpy_frame);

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
    std::printf("ratio %s / %s = %.2f (target at most %.0f): %s\n", subject, base, ratio, target,
                ratio <= target ? "met" : "NOT met");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_ratio(reporter, "grcg_screen_fill", "memset_four_planes", 2);
    print_ratio(reporter, "memset_rows_four_planes", "memset_four_planes", 2);
    print_ratio(reporter, "render_screen", "memcpy_frame", 5);
    benchmark::Shutdown();
    return 0;
}
