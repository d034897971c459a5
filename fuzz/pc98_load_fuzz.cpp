// `pc98 load` on a picture file of any bytes: MAG by its signature, else PNG, read and then put
// on the screen of a new machine.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "machine/host/machine.h"
#include "tools/commands.h"
#include "tools/picture.h"
#include "tools/read_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string path = fuzz::write_file("picture", data, size);
    tools::Picture picture;
    std::string error;
    if (!tools::read_picture(path, picture, error)) return 0;
    machine::Machine m;
    tools::load_picture(m, picture, error);
    return 0;
}
