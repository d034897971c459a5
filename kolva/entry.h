// Start-up and shut-down of kolva around the main loop.
#pragma once

#include <cstdint>

#include "machine/host/machine.h"

namespace kolva {

struct App;

constexpr int startup_failure = -1;

// Refuses a colour file that an open could block on (a FIFO, a device), before the machine is
// booted and its lock taken: the status to end with, or 0 to go on.
int refuse_blocking_colour_file(int argc, const char* const* argv);

// Reads the command line, checks the machine, reads the settings, runs the editor and takes
// everything down again; returns the exit status. argv must outlive the App.
int run_kolva(App& app, int argc, const char* const* argv);

}  // namespace kolva
