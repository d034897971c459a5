// Writes a machine image whose screen pixel (0, 0) has a given colour index.
//   make_screen_image PATH INDEX
#include <cstdio>
#include <cstdlib>
#include <string>

#include "machine/host/machine.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_screen_image PATH INDEX\n");
        return 2;
    }
    int index = std::atoi(argv[2]);
    machine::Machine m;
    for (int plane = 0; plane < int(machine::plane_segments.size()); ++plane) {
        if (index & (1 << plane)) m.vram_write(plane, 0, machine::pixel_mask(0));
    }
    std::string error;
    if (!m.save_image(argv[1], error)) {
        std::fprintf(stderr, "make_screen_image: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
