// The default rotate count: the colour index of the top-left pixel of the graphics screen.
#pragma once

#include <cstdint>
#include <optional>

#include "machine/host/machine.h"

namespace vintra {

// Bit 7 of byte 0 of each plane, weighted 1, 2, 4, 8 in plane order; the display is not touched.
int16_t origin_pixel(machine::Machine& m);

// Boots the machine from its image without changing it and reads the pixel; a missing image is
// a blank screen (index 0). Nothing when the image is refused; the machine has said why.
std::optional<int16_t> boot_origin_pixel();

}  // namespace vintra
