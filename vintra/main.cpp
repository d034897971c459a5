// vintra: rotates the palettes of a KCF file so that the colour of the top-left pixel of the
// screen becomes colour 0, and converts between the old and the KISS/GS layout.
#include <cstdio>

#include "vintra/origin_pixel.h"
#include "vintra/run.h"

int main(int argc, char** argv) {
    return vintra::run_vintra(argc, argv, {stdin, stdout, stderr}, vintra::boot_origin_pixel);
}
