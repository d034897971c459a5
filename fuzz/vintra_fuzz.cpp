// vintra's whole run, from its command line to its exit status, over an input of any bytes on
// the standard input, with the option sets that steer the conversion.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "fuzz_input.h"
#include "vintra/run.h"

namespace {

using Arguments = std::vector<const char*>;

const std::vector<Arguments> command_lines = {
    {"vintra"},
    {"vintra", "-a", "-p0"},
    {"vintra", "-g0", "-v", "-p3"},
    {"vintra", "-g1", "-a"},
    {"vintra", "-g24", "-p-17"},
    {"vintra", "-a", "-g0", "-p32767"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // The screen's pixel: taken from the input, or unreadable.
    const vintra::OriginPixel origin = [&]() -> std::optional<int16_t> {
        if (size % 3 == 0) return std::nullopt;
        return int16_t(size % 16);
    };
    for (const Arguments& line : command_lines) {
        std::FILE* in = fuzz::open_bytes(data, size);
        if (!in) return 0;
        std::vector<char*> argv;
        for (const char* a : line) argv.push_back(const_cast<char*>(a));
        argv.push_back(nullptr);
        vintra::run_vintra(int(line.size()), argv.data(),
                           {in, fuzz::null_stream(), fuzz::null_stream()}, origin);
        std::fclose(in);
    }
    return 0;
}
