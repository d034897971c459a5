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
    machine::Boot boot = machine::boot("kolva", true, true);
    if (!boot.machine) return boot.status;
    std::vector<const char*> args(argv, argv + argc);
    const std::string self = argc > 0 ? own_path(argv[0]) : std::string();
    if (argc > 0) args[0] = self.c_str();
    int status;
    try {
        kolva::App app(*boot.machine);
        status = kolva::run_kolva(app, argc, args.data());
    } catch (const machine::ScriptEnded& ended) {
        return ended.status;
    }
    return machine::shutdown(std::move(boot.machine), status);
}

}  // namespace

int main(int argc, char** argv) {
    return machine::end_standard_output("kolva", run(argc, argv));
}
