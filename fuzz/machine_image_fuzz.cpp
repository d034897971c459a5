// The machine image loader over any bytes. Each input is tried as it stands and once more with
// its last four bytes replaced by the right checksum, so that mutations reach the fields behind
// the checksum test instead of stopping at it.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "machine/host/machine.h"

namespace {

void load(const uint8_t* data, std::size_t size) {
    machine::Machine m;
    std::string error;
    m.load_image(fuzz::write_file("machine.img", data, size), error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    load(data, size);
    if (size < 4) return 0;
    std::vector<uint8_t> fixed(data, data + size);
    const uint32_t crc = uint32_t(crc32(crc32(0, nullptr, 0), fixed.data(), uInt(size - 4)));
    for (int i = 0; i < 4; ++i) fixed[size - 4 + i] = uint8_t(crc >> (8 * i));
    load(fixed.data(), fixed.size());
    return 0;
}
