// kolva: boots the machine, runs the editor on it and writes the machine back.
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "kolva/app.h"
#include "kolva/entry.h"
#include "machine/dos/console.h"
#include "machine/front_ends/failure_box.h"
#include "machine/host/machine.h"

namespace {

// DOS hands a program its full path; a bare name found through the search path gets the path
// of the running file, so that kolva.cfg and kolvastat are kept beside the program, not in "/".
std::string own_path(const char* argv0) {
    if (std::strchr(argv0, '/')) return argv0;
    std::error_code error;
    std::filesystem::path running = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? argv0 : running.string();
}

int run(int argc, char** argv) {
    const bool failure_box = machine::failure_box_wanted();
    const bool desktop_boxes = machine::desktop_box_wanted();
    std::vector<const char*> args(argv, argv + argc);
    const std::string self = argc > 0 ? own_path(argv[0]) : std::string();
    if (argc > 0) args[0] = self.c_str();
    // Before the lock: a run blocked on its colour file would lock every other program out.
    if (int refused = kolva::refuse_blocking_colour_file(argc, args.data())) return refused;
    machine::Boot boot = machine::boot("kolva", true, true);
    if (!boot.machine) {
        if (failure_box) machine::show_failure_box("kolva", boot.error);
        return boot.status;
    }
    int status;
    std::string start_failure;
    try {
        kolva::App app(*boot.machine);
        app.desktop_boxes = desktop_boxes;
        status = kolva::run_kolva(app, argc, args.data());
        start_failure = app.start_failure;
    } catch (const machine::ScriptEnded& ended) {
        return ended.status;
    }
    if (const int signal = boot.machine->stop_signal()) status = 128 + signal;
    // A start that failed changed nothing to keep: no image is written, nor made new.
    if (!start_failure.empty()) boot.machine->leave_image_as_found();
    status = machine::shutdown(std::move(boot.machine), status);
    // Once the window is gone and the image is free for the program that mends the failure.
    if (failure_box && !start_failure.empty()) machine::show_failure_box("kolva", start_failure);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    return machine::end_standard_output("kolva", run(argc, argv));
}
