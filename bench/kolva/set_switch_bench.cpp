// A set switch on the real clock, from the set key to the last frame presented for it (the
// picture and the windows drawn again over it, the screen settled), on
// the 16-colour screen (the sample doll) and on the 256-colour screen (a doll of one 256-colour
// file of two palettes). The editor runs in this process over a machine booted from a scratch
// image where `pc98 hue98` and `pc98 load` put the driver and set 0, as `pc98 edit` does; the key
// alternates between sets 1 and 0, at phases spread over a frame. Each result also reports three
// retraces (the target) as `three_frames`, in nanoseconds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "kolva/app.h"
#include "kolva/main_loop.h"
#include "machine/front_ends/front_end.h"
#include "machine/host/machine.h"
#include "machine/host/state.h"
#include "zet/zet.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Keys the benchmark gives, and the time of the latest present; it shows the screen, so the
// machine presents only what changed.
class TimedFrontEnd final : public machine::FrontEnd {
  public:
    std::deque<int> keys;
    int presents = 0;
    Clock::time_point presented{};

    bool has_pointer() const override { return true; }
    machine::PointerSample pointer() override { return {}; }
    void pump(machine::KeyBuffer& buffer) override {
        for (int key : keys) buffer.put(key);
        keys.clear();
    }
    bool shows_screen() const override { return true; }
    void present(const machine::Frame&) override {
        ++presents;
        presented = Clock::now();
    }
    void show_cursor(bool) override {}
    void wait(Clock::time_point deadline) override { std::this_thread::sleep_until(deadline); }
};

fs::path own_folder() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

// The editor over `config`'s doll in `folder`, its colour file `kcf`, in a scratch image.
struct Editor {
    Editor(const fs::path& folder, const std::string& config, const std::string& kcf) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy(folder, dir / "doll", fs::copy_options::recursive);
        fs::current_path(dir / "doll");
        ::setenv("PC98_MACHINE", (dir / "machine.img").c_str(), 1);
        ::setenv("PC98_DISPLAY", "none", 1);
        ::unsetenv("PC98_INPUT");
        ::unsetenv("PC98_SNAPSHOT");
        const std::string pc98 = (own_folder() / "pc98").string();
        const std::string setup = pc98 + " hue98 " + config + " && " + pc98 + " load " + config;
        if (std::system(setup.c_str()) != 0) throw std::runtime_error(setup + " failed");
        colour_file = kcf;
        boot = machine::boot("kolva", true, true);
        if (!boot.machine) throw std::runtime_error("no machine: " + boot.error);
        auto owned = std::make_unique<TimedFrontEnd>();
        front_end = owned.get();
        boot.machine->set_front_end(std::move(owned));
        app = std::make_unique<kolva::App>(*boot.machine);
        app->options.color_file = colour_file.c_str();
        app->palette.resident = app->palette.find_resident_palette();
        display = zet::ZetOpen(app->zet, nullptr);
        kolva::start_main_loop(*app);
        for (int i = 0; i < 3; ++i) kolva::run_turn(*app, loop);
    }
    ~Editor() {
        loop.no_save = true;
        kolva::end_main_loop(*app, loop);
        zet::ZetClose(app->zet, display);
        app.reset();
        boot.machine.reset();
        fs::current_path(fs::temp_directory_path());
        std::error_code error;
        fs::remove_all(dir, error);
    }
    // Seconds from the key of `set` to the present that settles the screen. The key comes
    // `phase` of a retrace after the last present, as a user's key falls anywhere in a frame.
    double switch_to(int set, double phase) {
        std::this_thread::sleep_until(
            front_end->presented + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(phase / machine::retrace_hz)));
        const Clock::time_point start = Clock::now();
        front_end->keys.push_back('0' + set);
        if (!app->doll) throw std::runtime_error("no doll on the screen");
        while (app->doll->set != set) kolva::run_turn(*app, loop);
        // Settled: six retraces without a present, the windows drawn again over the new set.
        const auto quiet = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(6 / machine::retrace_hz));
        const int before = front_end->presents;
        while (front_end->presents == before || Clock::now() - front_end->presented < quiet)
            kolva::run_turn(*app, loop);
        return std::chrono::duration<double>(front_end->presented - start).count();
    }

    const fs::path dir = fs::temp_directory_path() / "kolva_set_switch";
    std::string colour_file;
    machine::Boot boot;
    TimedFrontEnd* front_end = nullptr;
    std::unique_ptr<kolva::App> app;
    zet::ZetDisplay* display = nullptr;
    kolva::LoopState loop;
};

void set_switches(benchmark::State& state, const fs::path& folder, const char* config,
                  const char* kcf) {
    Editor editor(folder, config, kcf);
    int set = 0;
    double phase = 0;
    for (auto _ : state) {
        set = 1 - set;
        phase = phase + 0.37 < 1 ? phase + 0.37 : phase - 0.63;
        state.SetIterationTime(editor.switch_to(set, phase));
    }
    // In nanoseconds, as bench/run reads the real time.
    state.counters["three_frames"] = 3e9 / machine::retrace_hz;
}

void BM_SetSwitch16(benchmark::State& state) {
    set_switches(state, PC98_SAMPLES_DIR "/doll", "doll.cnf", "doll.kcf");
}
BENCHMARK(BM_SetSwitch16)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SetSwitch256(benchmark::State& state) {
    set_switches(state, PC98_EIGHT_BIT_DOLL, "eight_bit.cnf", "colours.kcf");
}
BENCHMARK(BM_SetSwitch256)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
