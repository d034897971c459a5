// Saving and restoring the area of a 198 x 303 frame on the real clock, against copying the
// same rows of the interleaved planes out to a block and back with one memcpy a row of a size
// the compiler sees, and with one block copy each way; on the 256-colour screen against one
// memcpy a row of the area's pixels.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "machine/chips/packed.h"
#include "machine/chips/ports.h"
#include "machine/host/machine.h"
#include "zet/backing_store.h"

namespace {

constexpr int16_t frame_x = 99, frame_y = 41, frame_width = 198, frame_height = 303;
constexpr int column = frame_x >> 3;
constexpr int bytes_per_row = (frame_width >> 3) + 2;

machine::Config bench_config() {
    return machine::Config{};  // the real clock, as every interactive run
}

void save_and_restore(benchmark::State& state, machine::ScreenMode screen) {
    machine::Machine m(bench_config());
    if (screen == machine::ScreenMode::colours256) {
        m.outp(machine::port_mode_flip_flop_2, 0x07);
        m.outp(machine::port_mode_flip_flop_2, 0x21);
        m.memory_write(machine::register_linear_window, 1);
    }
    zet::BackingFile file;
    zet::BackingContext context{m, "bench", file, screen};
    zet::BackingStore store;
    zet::save_area(context, &store, frame_x, frame_y, frame_width, frame_height);
    for (auto _ : state) {
        zet::save_area(context, &store, frame_x, frame_y, frame_width, frame_height);
        zet::restore_area(context, &store);
        benchmark::ClobberMemory();
    }
    zet::release_area(context, &store);
    const int64_t row = screen == machine::ScreenMode::colours256 ? 8 : 4;
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * row * bytes_per_row * frame_height);
}

void BM_SaveAndRestoreArea(benchmark::State& state) {
    save_and_restore(state, machine::ScreenMode::colours16);
}

// The packed screen shown and its linear window open, as the display's graphics start leaves it.
void BM_SaveAndRestoreArea256(benchmark::State& state) {
    save_and_restore(state, machine::ScreenMode::colours256);
}

// The machine's planes as they are held: a 32-bit word an offset, a byte of each plane.
constexpr size_t row_bytes = 4 * bytes_per_row;
constexpr size_t area_bytes = row_bytes * frame_height;

void BM_MemcpyRows(benchmark::State& state) {
    std::vector<uint32_t> words(machine::plane_bytes, 0x5a5a5a5a);
    std::vector<uint8_t> block(area_bytes + 16);
    for (auto _ : state) {
        uint8_t* dst = block.data();
        for (int r = 0; r < frame_height; ++r, dst += row_bytes)
            std::memcpy(dst, words.data() + (frame_y + r) * 80 + column, row_bytes);
        benchmark::ClobberMemory();
        const uint8_t* src = block.data();
        for (int r = 0; r < frame_height; ++r, src += row_bytes)
            std::memcpy(words.data() + (frame_y + r) * 80 + column, src, row_bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * int64_t(area_bytes));
}

// The same bytes as one block each way: what a copy of them can cost at best.
void BM_MemcpyBlock(benchmark::State& state) {
    std::vector<uint32_t> words(machine::plane_bytes, 0x5a5a5a5a);
    std::vector<uint8_t> block(area_bytes + 16);
    uint8_t* area = reinterpret_cast<uint8_t*>(words.data() + frame_y * 80 + column);
    for (auto _ : state) {
        std::memcpy(block.data(), area, area_bytes);
        benchmark::ClobberMemory();
        std::memcpy(area, block.data(), area_bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * int64_t(area_bytes));
}

// The 8 x B pixels of each row of the area on a screen of 640-byte rows.
constexpr size_t pixel_row_bytes = 8 * bytes_per_row;

void BM_MemcpyRows256(benchmark::State& state) {
    std::vector<uint8_t> screen(machine::screen_width * machine::screen_height, 0x5a);
    std::vector<uint8_t> block(pixel_row_bytes * frame_height + 16);
    uint8_t* area = screen.data() + frame_y * machine::screen_width + 8 * column;
    for (auto _ : state) {
        uint8_t* dst = block.data();
        for (int r = 0; r < frame_height; ++r, dst += pixel_row_bytes)
            std::memcpy(dst, area + r * machine::screen_width, pixel_row_bytes);
        benchmark::ClobberMemory();
        const uint8_t* src = block.data();
        for (int r = 0; r < frame_height; ++r, src += pixel_row_bytes)
            std::memcpy(area + r * machine::screen_width, src, pixel_row_bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * int64_t(block.size() - 16));
}

BENCHMARK(BM_SaveAndRestoreArea);
BENCHMARK(BM_MemcpyRows);
BENCHMARK(BM_MemcpyBlock);
BENCHMARK(BM_SaveAndRestoreArea256);
BENCHMARK(BM_MemcpyRows256);

// Prints the ratio of the two after the usual report.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // The median of the repetitions stands for the benchmark.
        for (const Run& run : runs)
            if (run.aggregate_name.empty() || run.aggregate_name == "median")
                times[run.run_name.str()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A target of 0: the figure has none.
    const auto ratio = [&](const char* subject, const char* base, double target) {
        auto s = reporter.times.find(subject), b = reporter.times.find(base);
        if (s == reporter.times.end() || b == reporter.times.end() || b->second <= 0) return;
        const double r = s->second / b->second;
        if (target <= 0) {
            std::printf("%s / %s: %.2fx\n", subject, base, r);
            return;
        }
        std::printf("%s / %s: %.2fx (target: at most %gx) %s\n", subject, base, r, target,
                    r <= target ? "ok" : "TOO SLOW");
    };
    ratio("BM_SaveAndRestoreArea", "BM_MemcpyRows", 1.15);
    ratio("BM_SaveAndRestoreArea", "BM_MemcpyBlock", 0);
    ratio("BM_SaveAndRestoreArea256", "BM_MemcpyRows256", 1.15);
    benchmark::Shutdown();
    return 0;
}
