// Putting pictures and palettes onto the machine's screen through its ports and planes.
#pragma once

#include "machine/dos/hue98.h"
#include "machine/host/machine.h"
#include "tools/picture.h"

namespace tools {

machine::Hue98Palette to_hue98_palette(const Palette16& palette);

// Draws the picture into the four planes at its position, GRCG off; pixels outside the
// picture keep what they were.
void put_picture(machine::Machine& machine, const Picture& picture);

// Writes the 16 palette registers: entry number to 0xa8, then green, red and blue.
void set_palette_registers(machine::Machine& machine, const machine::Hue98Palette& palette);

}  // namespace tools
