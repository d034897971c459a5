// Saving and restoring the area of a 198 x 303 frame, against copying the same bytes with
// memcpy: the window system's copies should stay within 3 times the plain copy.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "zet/backing_store.h"

namespace {

constexpr int16_t frame_x = 99, frame_y = 41, frame_width = 198, frame_height = 303;
constexpr int column = frame_x >> 3;
constexpr int bytes_per_row = (frame_width >> 3) + 2;

machine::Config bench_config() {
    machine::Config config;
    config.virtual_clock = true;
    return config;
}

void BM_SaveAndRestoreArea(benchmark::State& state) {
    machine::Machine m(bench_config());
    zet::BackingFile file;
    zet::BackingContext context{m, "bench", file};
    zet::BackingStore store;
    zet::save_area(context, &store, frame_x, frame_y, frame_width, frame_height);
    for (auto _ : state) {
        zet::save_area(context, &store, frame_x, frame_y, frame_width, frame_height);
        zet::restore_area(context, &store);
        benchmark::ClobberMemory();
    }
    zet::release_area(context, &store);
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * 4 * bytes_per_row * frame_height);
}

// The same rows of four plain 32 KB planes, out to a block and back, one memcpy a row a plane.
void BM_MemcpySameBytes(benchmark::State& state) {
    std::array<std::vector<uint8_t>, 4> planes;
    for (auto& plane : planes) plane.assign(machine::plane_bytes, 0x5a);
    std::vector<uint8_t> block(size_t(4 * bytes_per_row * frame_height + 16));
    size_t row_bytes = bytes_per_row;
    benchmark::DoNotOptimize(row_bytes);  // a real call of memcpy, as for any window's width
    for (auto _ : state) {
        uint8_t* dst = block.data();
        for (int r = 0; r < frame_height; ++r)
            for (auto& plane : planes) {
                std::memcpy(dst, plane.data() + (frame_y + r) * 80 + column, row_bytes);
                dst += row_bytes;
            }
        benchmark::ClobberMemory();
        const uint8_t* src = block.data();
        for (int r = 0; r < frame_height; ++r)
            for (auto& plane : planes) {
                std::memcpy(plane.data() + (frame_y + r) * 80 + column, src, row_bytes);
                src += row_bytes;
            }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * 4 * bytes_per_row * frame_height);
}

BENCHMARK(BM_SaveAndRestoreArea);
BENCHMARK(BM_MemcpySameBytes);

// Prints the ratio of the two after the usual report.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto area = reporter.times.find("BM_SaveAndRestoreArea");
    auto plain = reporter.times.find("BM_MemcpySameBytes");
    if (area != reporter.times.end() && plain != reporter.times.end() && plain->second > 0) {
        double ratio = area->second / plain->second;
        std::printf("save and restore / memcpy: %.2fx (target: at most 3x) %s\n", ratio,
                    ratio <= 3.0 ? "ok" : "TOO SLOW");
    }
    benchmark::Shutdown();
    return 0;
}
