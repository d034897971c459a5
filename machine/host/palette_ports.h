// Setting a palette entry through the analog palette ports.
#pragma once

#include <cstdint>

#include "machine/chips/palette.h"
#include "machine/host/machine.h"

namespace machine {

// The entry number to its port, then green, red and blue.
void out_palette_entry(Machine& machine, uint8_t index, const PaletteEntry& entry);

}  // namespace machine
