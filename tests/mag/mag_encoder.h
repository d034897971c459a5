// A small MAG encoder, so that the decoder can be checked against known pictures.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "mag/picture.h"

namespace mag_test {

struct MagOptions {
    // Bit 0: the picture's lines are 200-line lines; bit 7: 256 colours, from `palette256`.
    uint8_t screen_mode = 0;
    int x_start_offset = 0;   // added to the picture's x in the header (not a column start)
    int forced_position = 0;  // 1..15: the only copy position tried; 0: all of them
    std::string user = "tester";
    std::string comment = "made by the tests";
};

struct MagEncoding {
    std::vector<uint8_t> bytes;
    std::array<int, 16> uses{};  // how often each action 0..15 was chosen
    // Where the streams lie in `bytes`, for tests that damage one of them.
    std::size_t header_at = 0;
    std::size_t flag_b_at = 0, flag_b_size = 0, pixel_at = 0, pixel_size = 0;
};

// Encodes `picture` (x and width multiples of 8; y and height in the picture's own lines).
// A 16-colour palette goes out as level << 4 plus a low nibble of noise, which the decoder
// drops; a 256-colour one as it is.
MagEncoding encode_mag(const machine::Picture& picture, const MagOptions& options = {});

}  // namespace mag_test
