// Putting pictures and palettes onto the machine's screen through its ports and planes.
#pragma once

#include "machine/chips/palette.h"
#include "machine/host/machine.h"
#include "tools/picture.h"

namespace tools {

// Draws the picture into the four planes at its position, GRCG off; pixels outside the
// picture keep what they were.
void put_picture(machine::Machine& machine, const Picture& picture);

// Writes the 16 palette registers through the palette ports.
void set_palette_registers(machine::Machine& machine, const machine::Palette16& palette);

}  // namespace tools
