// kolva's command line: the input is its arguments, separated by zero bytes; the editor starts
// with them in a fresh folder and ends at once with Escape.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kolva_run.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::prepare_whole_runs(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size && i < 1024; ++i) {
        if (data[i] == 0) {
            if (args.size() == 16) break;
            args.emplace_back();
        } else {
            args.back() += char(data[i]);
        }
    }
    fuzz::run_kolva(args, std::string("key esc\n") + fuzz::script_end);
    return 0;
}
