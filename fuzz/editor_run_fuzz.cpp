// Whole runs of the editor driven by fuzzed events: the input is read three bytes at a time as
// pointer moves, clicks, presses and releases of either button anywhere on the screen, keys and
// waits, which become the machine's input script; the run then ends with Escape.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kolva_run.h"

namespace {

const char* const named_keys[] = {"esc", "enter", "bs", "del", "left", "right", "up", "down"};

std::string event(uint8_t kind, uint8_t a, uint8_t b) {
    const std::string at =
        " " + std::to_string(a * 640 / 256) + " " + std::to_string(b * 400 / 256);
    switch (kind % 8) {
        case 0:
            return "move" + at;
        case 1:
            return "click left" + at;
        case 2:
            return "click right" + at;
        case 3:
            return "move" + at + "\npress left";
        case 4:
            return a & 1 ? "release left" : "release right";
        case 5:
            return "move" + at + "\npress right";
        case 6:
            if (b < 64) return std::string("key ") + named_keys[a % std::size(named_keys)];
            return fuzz::key_line(a);
        default:
            return "wait " + std::to_string(a % 32 + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::prepare_whole_runs(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string script;
    for (std::size_t i = 0; i + 3 <= size && i < 3 * 400; i += 3)
        script += event(data[i], data[i + 1], data[i + 2]) + "\n";
    script += fuzz::script_end;
    fuzz::run_kolva({"-i"}, script);
    return 0;
}
