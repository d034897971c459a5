// vintra: rotates the palettes of a KCF file so that the colour of the top-left pixel of the
// screen becomes colour 0, and converts between the old and the KISS/GS layout.
#include <csignal>
#include <cstdio>

#include "vintra/origin_pixel.h"
#include "vintra/run.h"

int main(int argc, char** argv) {
    // A file-size limit is a write that falls short ("write error!"), not the end of the filter.
    std::signal(SIGXFSZ, SIG_IGN);
    return vintra::run_vintra(argc, argv, {stdin, stdout, stderr}, vintra::boot_origin_pixel);
}
