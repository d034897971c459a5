// A machine for tests: its clock runs only as the program waits, so no run depends on the
// host's speed.
#pragma once

#include "machine/host/machine.h"

namespace test_support {

inline machine::Config quiet_config(int memory_kb = 640) {
    machine::Config config;
    config.virtual_clock = true;
    config.memory_kb = memory_kb;
    return config;
}

}  // namespace test_support
