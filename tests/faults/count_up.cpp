// A program for the runs around the machine's right: it counts in a byte of plane 0, so that
// every lost update shows as a count too low.
//
//   count_up OFFSET                  boots the machine, adds 1 to the byte and writes it back
//   count_up hold FILE FIFO OFFSET   the same, but once booted writes a line to FILE (a FIFO
//                                    that its caller reads) and waits for a line from FIFO
//                                    before it counts
//   count_up print OFFSET            prints the byte of the image as it is, taking no lock
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "machine/host/machine.h"
#include "machine/host/state.h"

namespace {

uint16_t offset(const char* text) {
    return uint16_t(std::strtoul(text, nullptr, 0));
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "print" && argc == 3) {
        machine::Boot booted = machine::boot("count_up", false);
        if (booted.status != 0) return booted.status;
        std::printf("%u\n", unsigned(booted.machine->state().planes.byte(0, offset(argv[2]))));
        return 0;
    }
    const bool hold = command == "hold" && argc == 5;
    if (!hold && argc != 2) {
        std::fprintf(stderr, "usage: see the head of count_up.cpp\n");
        return 2;
    }
    machine::Boot booted = machine::boot("count_up", true);
    if (booted.status != 0) return booted.status;
    if (hold) {
        std::ofstream(argv[2]).put('\n');
        std::string line;
        std::ifstream(argv[3]) >> line;
    }
    machine::State& state = booted.machine->state();
    const uint16_t at = offset(argv[argc - 1]);
    state.planes.set_byte(0, at, uint8_t(state.planes.byte(0, at) + 1));
    return machine::shutdown(std::move(booted.machine), 0);
}
