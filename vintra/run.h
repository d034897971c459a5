// The filter from its command line to its exit status, over given streams.
#pragma once

#include <cstdio>

#include "vintra/convert.h"

namespace vintra {

struct Streams {
    std::FILE* in;   // read when no input file is named
    std::FILE* out;  // the converted file
    std::FILE* err;  // messages
};

// Returns the exit status, 0 or 1. The screen is read only when its pixel is wanted: for the
// rotate count of a run that writes records, or of a listed run, which starts with it.
int run_vintra(int argc, char** argv, const Streams& io, const OriginPixel& origin_pixel);

}  // namespace vintra
