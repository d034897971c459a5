// vintra's whole run, from its command line to its exit status, over an input of any bytes on
// the standard input, with the option sets that steer the conversion. A quiet run and the same
// run listed with -v take records through the conversion differently and must write the same
// bytes with the same status. A run that never reads the screen ends the same whether the screen
// can be read or not.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "fuzz_input.h"
#include "vintra/run.h"

namespace {

using Arguments = std::vector<const char*>;

// Each line, and whether it also runs with -v appended, to compare: only where at most ten
// palettes are converted, since the listing of every record of no bytes a header can give takes
// minutes.
struct CommandLine {
    Arguments arguments;
    bool listed_twin;
};

const std::vector<CommandLine> command_lines = {
    {{"vintra"}, true},
    {{"vintra", "-a", "-p0"}, false},
    {{"vintra", "-g0", "-v", "-p3"}, false},
    {{"vintra", "-g1", "-a"}, false},
    {{"vintra", "-g24", "-p-17"}, true},
    {{"vintra", "-a", "-g0", "-p32767"}, true},
};

struct Run {
    int status = 0;
    std::vector<uint8_t> out;
};

// nullopt when the input could not be opened as a stream.
std::optional<Run> run(Arguments line, const uint8_t* data, std::size_t size,
                       const vintra::OriginPixel& origin) {
    std::FILE* in = fuzz::open_bytes(data, size);
    if (!in) return std::nullopt;
    char* bytes = nullptr;
    std::size_t length = 0;
    std::FILE* out = open_memstream(&bytes, &length);
    if (!out) {
        std::fclose(in);
        return std::nullopt;
    }
    std::vector<char*> argv;
    for (const char* a : line) argv.push_back(const_cast<char*>(a));
    argv.push_back(nullptr);
    Run result;
    result.status =
        vintra::run_vintra(int(line.size()), argv.data(), {in, out, fuzz::null_stream()}, origin);
    std::fclose(in);
    std::fclose(out);
    result.out.assign(bytes, bytes + length);
    std::free(bytes);
    return result;
}

bool same(const std::optional<Run>& a, const std::optional<Run>& b) {
    return !a || !b || (a->status == b->status && a->out == b->out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // The screen's pixel: taken from the input, or unreadable; the reads are counted.
    int reads = 0;
    const vintra::OriginPixel readable = [&]() -> std::optional<int16_t> {
        ++reads;
        return int16_t(size % 16);
    };
    const vintra::OriginPixel unreadable = [&]() -> std::optional<int16_t> {
        ++reads;
        return std::nullopt;
    };
    const bool screen_readable = size % 3 != 0;
    const vintra::OriginPixel& origin = screen_readable ? readable : unreadable;
    for (const CommandLine& line : command_lines) {
        reads = 0;
        const std::optional<Run> quiet = run(line.arguments, data, size, origin);
        if (!quiet) continue;
        const bool read_screen = reads > 0;
        if (!read_screen && !same(quiet, run(line.arguments, data, size,
                                             screen_readable ? unreadable : readable))) {
            std::abort();
        }
        if (!line.listed_twin) continue;
        Arguments with_listing = line.arguments;
        with_listing.push_back("-v");
        // A listed run starts with the rotate count, so it reads the screen also where the quiet
        // run did not need it; there it gets one it can read.
        const vintra::OriginPixel& listed = read_screen ? origin : readable;
        if (!same(quiet, run(with_listing, data, size, listed))) std::abort();
    }
    return 0;
}
