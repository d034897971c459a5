// A cel of any bytes: both layouts, every depth, sizes that do not fit the file.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "kiss/cel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    kiss::Cel cel;
    std::string why;
    if (kiss::parse_cel(std::span<const uint8_t>(data, size), cel, why)) {
        volatile uint8_t last = cel.at(cel.width - 1, cel.height - 1);
        (void)last;
    }
    return 0;
}
