// The machine's input-script parser over any text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "machine/host/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string path = fuzz::write_file("input.txt", data, size);
    std::string error;
    machine::Script::load(path, error);
    return 0;
}
