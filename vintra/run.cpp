/*
 * Turns one command line into one conversion and its exit status. Options go into a heap-held
 * Vintra, the input is the named file or the given stream, and convert_palettes does the
 * conversion. A usage request, a failed pixel read or an input that does not open returns 1 before
 * any conversion starts.
 */
#include "vintra/run.h"

#include <sys/stat.h>

#include <memory>

#include "machine/dos/console.h"
#include "vintra/convert.h"
#include "vintra/options.h"

namespace vintra {

int run_vintra(int argc, char** argv, const Streams& io, const OriginPixel& origin_pixel) {
    auto v = std::make_unique<Vintra>();
    CommandLine line = read_options(argc, argv, v->settings, io.err);
    if (line.usage) return 1;
    if (v->settings.use_origin_pixel && v->settings.verbose) {
        // A listing prints the index first, so it must be known here; a quiet run leaves the flag
        // set and hands origin_pixel on.
        std::optional<int16_t> index = origin_pixel();
        if (!index) return 1;
        v->settings.rotate_count = *index;
        v->settings.use_origin_pixel = 0;
    }
    // The host's streams pass bytes as they are: there is no text mode to switch off.
    if (v->settings.verbose) std::fprintf(io.err, "color0 = %d.\n", v->settings.rotate_count);

    if (!line.input) return convert_palettes(*v, io.in, io.out, io.err, nullptr, origin_pixel);
    std::FILE* file = std::fopen(line.input, "rb");
    struct stat file_status;
    // On POSIX hosts fopen can succeed on a directory, and only reading would fail.
    if (file && ::fstat(fileno(file), &file_status) == 0 && S_ISDIR(file_status.st_mode)) {
        std::fclose(file);  // DOS opens no folder as a file
        file = nullptr;
    }
    if (!file) {
        machine::print_escaped(io.err, "``%s'' open error!\a\n", line.input);
        return 1;
    }
    int status = convert_palettes(*v, file, io.out, io.err, line.input, origin_pixel);
    std::fclose(file);
    return status;
}

}  // namespace vintra
