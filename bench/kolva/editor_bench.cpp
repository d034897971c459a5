// The editor's speed: turns of the main loop a second in a scripted session of level commands
// (on both screens),
// the cost of a turn over drags of 1,000 to 100,000 pointer moves (the same at every length),
// and an incremental refresh after one cell of the current row changed against a full refresh
// of the 17-row main window, with the plane bytes each writes. After the benchmarks it prints
// the two refreshes side by side and their ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "driver_block.h"
#include "kolva/app.h"
#include "kolva/main_loop.h"
#include "kolva/main_window.h"
#include "machine/chips/ports.h"
#include "machine/host/hue98_driver.h"
#include "machine/host/state.h"
#include "zet/zet.h"

namespace {

namespace fs = std::filesystem;
constexpr int level_commands = 10000;

// A directory with a colour file of 16 sets and the session's input script.
struct Workspace {
    Workspace() {
        fs::create_directories(dir);
        std::ofstream(dir / "kolvatemp.kcf", std::ios::binary) << std::string(512, '\x05');
        std::ofstream script(dir / "levels.txt");
        // The green line of the level bars, column 5: left presses raise, right presses lower.
        script << "move 420 76\n";
        for (int i = 0; i < level_commands / 2; ++i)
            script << "press left\nrelease left\npress right\nrelease right\n";
        script << "key .\n";
    }
    fs::path dir = fs::temp_directory_path() / "kolva_bench";
};

const Workspace& workspace() {
    static Workspace w;
    return w;
}

// Cells (1, 0) and (1, 1) selected, then grabbed and dragged to and fro over the grid `moves`
// times before they are let go.
std::string drag_script(int moves) {
    const fs::path path = workspace().dir / ("drag_" + std::to_string(moves) + ".txt");
    if (!fs::exists(path)) {
        std::ofstream script(path);
        script << "move 360 117\npress left\nmove 372 117\nrelease left\n";
        script << "move 360 117\npress left\n";
        for (int i = 0; i < moves; ++i)
            script << "move " << 384 + 12 * (i % 8) << ' ' << 131 + 14 * (i % 5) << '\n';
        script << "release left\nkey .\n";
    }
    return path.string();
}

// The editor over a machine with the driver installed, its colour file loaded and its main
// window open and drawn.
struct Editor {
    explicit Editor(const std::string& script,
                    machine::ScreenMode screen = machine::ScreenMode::colours16)
        : machine(config(script)), app(machine) {
        kolva::testing::DriverBlock driver;
        for (uint8_t i = 0; i < 16; ++i) driver.palette[i] = {i, i, i};
        app.palette.resident = {kolva::testing::install_driver_block(machine, driver), 0};
        if (screen == machine::ScreenMode::colours256) {
            // The driver's 256-colour form: a grey ramp in each row of 16 entries.
            machine.outp(machine::port_mode_flip_flop_2, 0x07);
            machine.outp(machine::port_mode_flip_flop_2, 0x21);
            machine::Hue98 wide{100, driver.palette, machine::Palette256{}};
            for (int i = 0; i < 256; ++i)
                (*wide.palette256)[std::size_t(i)] = machine::to_8bit(driver.palette[i & 15]);
            std::string error;
            app.palette.resident = machine::install_hue98(machine, wide, error);
        }
        app.options.color_file = "kolvatemp.kcf";
        display = zet::ZetOpen(app.zet, nullptr);
        kolva::start_main_loop(app);
        for (int i = 0; i < 3; ++i) kolva::run_turn(app, loop);
    }
    ~Editor() {
        loop.no_save = true;
        kolva::end_main_loop(app, loop);
        zet::ZetClose(app.zet, display);
    }
    static machine::Config config(const std::string& script) {
        machine::Config c;
        c.input_script = script;
        c.virtual_clock = true;
        c.pointing_device = true;
        return c;
    }
    void refresh() {
        app.editor.previous_cell = app.editor.current_cell;
        kolva::refresh_main_window(app);
    }
    // One cell of the current row (row 0) changed, then the refresh its redraw request brings.
    void incremental_refresh() {
        flip = !flip;
        app.palette.write_cell(0, 5, machine::PaletteEntry{uint8_t(flip ? 9 : 5), 5, 5});
        refresh();
    }
    void full_refresh() {
        app.view.full_redraw = true;
        refresh();
    }

    machine::Machine machine;
    kolva::App app;
    zet::ZetDisplay* display = nullptr;
    kolva::LoopState loop;
    bool flip = false;
};

// Plane bytes a refresh writes: the same refresh over planes all 0x00 and over planes all
// 0xff; a byte that a write touched differs from its start in one of the two.
template <class Refresh>
uint64_t plane_bytes_written(Refresh refresh) {
    std::vector<std::vector<uint8_t>> changed;
    for (uint8_t fill : {uint8_t(0x00), uint8_t(0xff)}) {
        Editor editor("");
        editor.machine.state().planes.fill(fill);
        refresh(editor);
        std::vector<uint8_t> touched;
        for (const auto& plane : editor.machine.state().planes.split())
            for (int i = 0; i < machine::screen_bytes; ++i) touched.push_back(plane[i] != fill);
        changed.push_back(touched);
    }
    uint64_t bytes = 0;
    for (size_t i = 0; i < changed[0].size(); ++i) bytes += changed[0][i] | changed[1][i];
    return bytes;
}

// Runs the editor over `script` until it quits, once an iteration, timing only its turns;
// returns the turns run.
uint64_t run_sessions(benchmark::State& state, const std::string& script,
                      machine::ScreenMode screen = machine::ScreenMode::colours16) {
    uint64_t turns = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto editor = std::make_unique<Editor>(script, screen);
        state.ResumeTiming();
        while (!editor->loop.quit) {
            kolva::run_turn(editor->app, editor->loop);
            ++turns;
        }
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
    return turns;
}

void level_command_session(benchmark::State& state, machine::ScreenMode screen) {
    fs::current_path(workspace().dir);
    const std::string script = (workspace().dir / "levels.txt").string();
    const uint64_t turns = run_sessions(state, script, screen);
    state.counters["turns_per_second"] =
        benchmark::Counter(double(turns), benchmark::Counter::kIsRate);
}
void BM_LevelCommandSession(benchmark::State& state) {
    level_command_session(state, machine::ScreenMode::colours16);
}
BENCHMARK(BM_LevelCommandSession)->Unit(benchmark::kMillisecond);
void BM_LevelCommandSession256(benchmark::State& state) {
    level_command_session(state, machine::ScreenMode::colours256);
}
BENCHMARK(BM_LevelCommandSession256)->Unit(benchmark::kMillisecond);

void BM_DragMoves(benchmark::State& state) {
    fs::current_path(workspace().dir);
    const std::string script = drag_script(int(state.range(0)));
    const uint64_t turns = run_sessions(state, script);
    // Seconds a turn.
    state.counters["turn_seconds"] = benchmark::Counter(
        double(turns), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DragMoves)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_IncrementalRefresh(benchmark::State& state) {
    fs::current_path(workspace().dir);
    Editor editor("");
    for (auto _ : state) editor.incremental_refresh();
    state.counters["plane_bytes"] =
        double(plane_bytes_written([](Editor& e) { e.incremental_refresh(); }));
}
BENCHMARK(BM_IncrementalRefresh);

void BM_FullRefresh(benchmark::State& state) {
    fs::current_path(workspace().dir);
    Editor editor("");
    for (auto _ : state) editor.full_refresh();
    state.counters["plane_bytes"] =
        double(plane_bytes_written([](Editor& e) { e.full_refresh(); }));
}
BENCHMARK(BM_FullRefresh);

template <class Refresh>
double seconds_per_refresh(Refresh refresh) {
    Editor editor("");
    constexpr int runs = 2000;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) refresh(editor);
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count() / runs;
}

void print_comparison() {
    fs::current_path(workspace().dir);
    double incremental = seconds_per_refresh([](Editor& e) { e.incremental_refresh(); });
    double full = seconds_per_refresh([](Editor& e) { e.full_refresh(); });
    uint64_t incremental_bytes = plane_bytes_written([](Editor& e) { e.incremental_refresh(); });
    uint64_t full_bytes = plane_bytes_written([](Editor& e) { e.full_refresh(); });
    std::printf("incremental refresh: %.2f us, %llu plane bytes\n", incremental * 1e6,
                static_cast<unsigned long long>(incremental_bytes));
    std::printf("full refresh:        %.2f us, %llu plane bytes\n", full * 1e6,
                static_cast<unsigned long long>(full_bytes));
    std::printf(
        "the incremental refresh is %.1fx cheaper in time, %.1fx in plane bytes (target 5x)\n",
        full / incremental, double(full_bytes) / double(incremental_bytes));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    print_comparison();
    return 0;
}
