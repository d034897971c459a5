// The filter from its command line to its exit status, over given streams.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>

namespace vintra {

struct Streams {
    std::FILE* in;   // read when no input file is named
    std::FILE* out;  // the converted file
    std::FILE* err;  // messages
};

// The colour index of screen pixel (0, 0); nothing when the screen cannot be read (the reason
// has been reported).
using OriginPixel = std::function<std::optional<int16_t>()>;

// Returns the exit status, 0 or 1.
int run_vintra(int argc, char** argv, const Streams& io, const OriginPixel& origin_pixel);

}  // namespace vintra
