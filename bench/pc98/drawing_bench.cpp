// Solid fills and text against the plain cost of writing the same bytes: on the 16-colour screen
// four memset calls, one a plane; on the 256-colour screen one memset of the pixels. Prints each
// drawing case as a multiple of its memset baseline.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "machine/chips/ports.h"
#include "machine/host/machine.h"
#include "pc98/display.h"

namespace {

machine::Config bench_config() {
    machine::Config config;
    config.virtual_clock = true;
    return config;
}

// The display started on the screen the benchmark draws on.
void start(machine::Machine& m, pc98::Display& d, machine::ScreenMode screen) {
    if (screen == machine::ScreenMode::colours256) {
        m.outp(machine::port_mode_flip_flop_2, 0x07);
        m.outp(machine::port_mode_flip_flop_2, 0x21);
    }
    d.graphics_start();
}

struct Box {
    int16_t x, y, w, h;
};
constexpr Box full_screen{0, 0, 640, 400};
constexpr Box panel{356, 40, 196, 295};

// Plane bytes that a fill of the box touches in each plane.
std::size_t box_bytes(const Box& b) {
    const int columns = ((b.x + b.w - 1) >> 3) - (b.x >> 3) + 1;
    return std::size_t(columns) * b.h;
}

constexpr int16_t text_x = 3;  // not on a byte boundary: every row is shifted

// Plane bytes that drawing the 96 glyphs in one line writes in each plane, glyph by glyph; on
// the 256-colour screen the pixels of those bytes, eight a byte.
std::size_t text_bytes(pc98::Display& d, machine::ScreenMode screen) {
    std::size_t bytes = 0;
    int x = text_x;
    for (int k = 0; k < 96; ++k) {
        const pc98::Glyph& g = d.font_state.fonts[pc98::text_font][k];
        const int row_bytes = (g.width + 7) / 8 + ((x & 7) ? 1 : 0);
        bytes += std::size_t(row_bytes) * g.height;
        x += g.width;
    }
    return screen == machine::ScreenMode::colours256 ? 8 * bytes : bytes;
}

std::string all_glyphs() {
    std::string s;
    for (int c = 0x20; c < 0x80; ++c) s.push_back(char(c));
    return s;
}

void fill(benchmark::State& state, Box b, machine::ScreenMode screen) {
    machine::Machine m(bench_config());
    pc98::Display d(m);
    start(m, d, screen);
    d.draw_begin();
    for (auto _ : state) d.fill_box(b.x, b.y, b.w, b.h, int16_t(state.iterations() & 15));
    d.draw_end();
}

void draw_all_glyphs(benchmark::State& state, machine::ScreenMode screen) {
    machine::Machine m(bench_config());
    pc98::Display d(m);
    start(m, d, screen);
    d.init_fonts(0);
    const std::string text = all_glyphs();
    d.draw_begin();
    for (auto _ : state) {
        d.graphics.bitmap_color = int16_t(state.iterations() & 15);
        d.draw_text(pc98::text_font, text_x, 100, text.c_str());
    }
    d.draw_end();
}

void four_memsets(benchmark::State& state, std::size_t bytes) {
    std::array<std::vector<uint8_t>, 4> planes;
    for (auto& p : planes) p.assign(machine::plane_bytes, 0);
    for (auto _ : state) {
        const auto value = uint8_t(state.iterations());
        for (auto& p : planes) std::memset(p.data(), value, bytes);
        benchmark::ClobberMemory();
    }
}

void one_memset(benchmark::State& state, std::size_t bytes) {
    std::vector<uint8_t> pixels(machine::screen_width * machine::screen_height, 0);
    for (auto _ : state) {
        std::memset(pixels.data(), uint8_t(state.iterations()), bytes);
        benchmark::ClobberMemory();
    }
}

std::size_t glyph_bytes(machine::ScreenMode screen) {
    machine::Machine m(bench_config());
    pc98::Display d(m);
    d.init_fonts(0);
    return text_bytes(d, screen);
}

std::size_t box_pixels(const Box& b) {
    return std::size_t(b.w) * b.h;
}

// Keeps the time of every run by name for the ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> ns;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) ns[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    using machine::ScreenMode;
    const std::size_t text = glyph_bytes(ScreenMode::colours16);
    const std::size_t text256 = glyph_bytes(ScreenMode::colours256);
    benchmark::RegisterBenchmark("fill_box/screen", fill, full_screen, ScreenMode::colours16);
    benchmark::RegisterBenchmark("memset/screen", four_memsets, box_bytes(full_screen));
    benchmark::RegisterBenchmark("fill_box/panel_196x295", fill, panel, ScreenMode::colours16);
    benchmark::RegisterBenchmark("memset/panel_196x295", four_memsets, box_bytes(panel));
    benchmark::RegisterBenchmark("draw_text/96_glyphs", draw_all_glyphs, ScreenMode::colours16);
    benchmark::RegisterBenchmark("memset/96_glyphs", four_memsets, text);
    benchmark::RegisterBenchmark("fill_box/screen_256", fill, full_screen, ScreenMode::colours256);
    benchmark::RegisterBenchmark("memset/screen_256", one_memset, box_pixels(full_screen));
    benchmark::RegisterBenchmark("draw_text/96_glyphs_256", draw_all_glyphs,
                                 ScreenMode::colours256);
    benchmark::RegisterBenchmark("memset/96_glyphs_256", one_memset, text256);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::pair<const char*, const char*> cases[] = {
        {"fill_box/screen", "memset/screen"},
        {"fill_box/panel_196x295", "memset/panel_196x295"},
        {"draw_text/96_glyphs", "memset/96_glyphs"},
        {"fill_box/screen_256", "memset/screen_256"},
        {"draw_text/96_glyphs_256", "memset/96_glyphs_256"},
    };
    std::printf(
        "\nagainst memset calls of the same bytes (targets: full screen within 2x, text within "
        "10x)\n");
    for (const auto& [drawing, baseline] : cases) {
        if (!reporter.ns.count(drawing) || !reporter.ns.count(baseline)) continue;
        std::printf("  %-24s %8.2fx\n", drawing, reporter.ns[drawing] / reporter.ns[baseline]);
    }
    benchmark::Shutdown();
    return 0;
}
