// The MAG decoder straight from memory, faster than through a file, so that mutations reach
// deep into the flag and pixel streams; and the palette reader alone.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "mag/header.h"
#include "mag/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    std::string error;
    machine::Picture picture;
    mag::decode_picture(bytes, picture, error);
    mag::Palette palette;
    mag::read_palette(bytes, palette, error);
    return 0;
}
