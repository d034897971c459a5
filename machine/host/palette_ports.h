// Setting a palette entry through the analog palette ports, on either screen.
#pragma once

#include <cstdint>

#include "machine/chips/palette.h"
#include "machine/host/machine.h"

namespace machine {

// The entry number to its port, then green, red and blue: an entry of the 16-colour palette
// while the 16-colour screen shows, of the 256-colour palette while that screen does.
void out_palette_entry(Machine& machine, uint8_t index, const PaletteEntry& entry);
void out_palette_entry256(Machine& machine, uint8_t index, const PaletteEntry256& entry);

}  // namespace machine
