// A configuration file of any bytes: over-long lines, lines without an end, binary noise.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "kolva/settings/config_files.h"
#include "kolva/settings/settings.h"
#include "machine/host/machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static machine::Machine machine;
    const std::string path = fuzz::write_file("kolva.cfg", data, size);
    kolva::Settings settings;
    kolva::read_config_file(machine, path.c_str(), settings, false);
    return 0;
}
