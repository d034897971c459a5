// Whole runs of kolva for the fuzz targets: in-process, in a fresh folder of the scratch folder,
// over a new machine with the palette driver installed, driven by an input script. Writes
// outside the scratch folder are refused (sandbox.h).
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "kolva/app.h"
#include "kolva/entry.h"
#include "machine/host/machine.h"
#include "sandbox.h"
#include "tools/commands.h"
#include "tools/screen.h"

namespace fuzz {

// What every whole-program target's LLVMFuzzerInitialize does.
inline void prepare_whole_runs(int argc, char** argv) {
    // No window, and a shell that kolva -d may start ends at once.
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("SHELL", "/bin/true", 1);
    std::vector<std::string> folders = fuzzer_folders(argc, argv);
    folders.push_back(scratch_dir().string());
    sandboxed(folders);
}

// An empty folder `name` in the scratch folder.
inline std::filesystem::path fresh_folder(const char* name) {
    const std::filesystem::path dir = scratch_dir() / name;
    std::error_code error;
    std::filesystem::remove_all(dir, error);
    std::filesystem::create_directories(dir, error);
    return dir;
}

// Runs kolva with `args` (the program name comes first by itself) and the script; its folder,
// the working directory meanwhile, is also its program folder; the machine shows `screen`, whose
// form of the driver it holds. The status, or nothing when it was not run (no sandbox here, or a
// script the machine refused).
inline std::optional<int> run_kolva(const std::vector<std::string>& args, const std::string& script,
                                    machine::ScreenMode screen = machine::ScreenMode::colours16) {
    if (!sandboxed({scratch_dir().string()})) return std::nullopt;
    const std::filesystem::path dir = fresh_folder("kolva");
    const std::string script_path = (scratch_dir() / "kolva.input").string();
    std::ofstream(script_path, std::ios::trunc) << script;
    const std::string program = (dir / "kolva").string();
    std::vector<const char*> argv{program.c_str()};
    for (const std::string& a : args) argv.push_back(a.c_str());

    machine::Config config;
    config.input_script = script_path;
    std::optional<machine::Machine> machine;
    try {
        machine.emplace(config);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (screen != machine::ScreenMode::colours16) tools::switch_screen(*machine, screen);
    std::string error;
    if (!tools::install_driver(*machine, 100, std::nullopt, error)) return std::nullopt;
    const std::filesystem::path back = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    int status;
    try {
        kolva::App app(*machine);
        status = kolva::run_kolva(app, int(argv.size()), argv.data());
    } catch (const machine::ScriptEnded& ended) {
        status = ended.status;  // a script that ran out before the editor ended
    }
    std::filesystem::current_path(back);
    return status;
}

// The script line of the key `code` (a single digit would stand for itself, not for a code).
inline std::string key_line(uint8_t code) {
    if (code < 32) return std::string("key ctrl-") + char('@' + code);
    return "key " + std::to_string(code);
}

// The end of every script: the buttons go up and Escape ends the run (a first one may only
// leave a text field).
inline constexpr const char* script_end =
    "release left\nrelease right\nkey esc\nkey esc\nkey esc\n";

}  // namespace fuzz
