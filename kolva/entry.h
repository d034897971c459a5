// Start-up and shut-down of kolva around the main loop.
#pragma once

#include <cstdint>

#include "machine/host/machine.h"

namespace kolva {

struct App;

constexpr int startup_failure = -1;

// Reads the command line, checks the machine, reads the settings, runs the editor and takes
// everything down again; returns the exit status. argv must outlive the App.
int run_kolva(App& app, int argc, const char* const* argv);

}  // namespace kolva
