// Putting pictures and palettes onto the machine's screen through its ports and memory, on the
// screen each needs, as a program would.
#pragma once

#include "machine/chips/palette.h"
#include "machine/chips/screen.h"
#include "machine/dos/hue98.h"
#include "machine/host/machine.h"
#include "tools/picture.h"

namespace tools {

// Shows the 16-colour planes or the 256-colour packed screen, through port 6Ah.
void switch_screen(machine::Machine& machine, machine::ScreenMode screen);

// Draws the picture at its position onto the screen it needs, switching to it: into the four
// planes with the GRCG off, or through the linear window of the packed screen (left as it
// was found, open or closed). Pixels outside the picture keep what they were.
void put_picture(machine::Machine& machine, const Picture& picture);

// Writes the 16 palette registers of the 16-colour screen, or the 256 of the 256-colour screen,
// through the palette ports, switching to that screen first.
void set_palette_registers(machine::Machine& machine, const machine::Palette16& palette);
void set_palette_registers(machine::Machine& machine, const machine::Palette256& palette);
// The driver's palette at its brightness into the registers of its form's screen.
void set_palette_registers(machine::Machine& machine, const machine::Hue98& driver);

}  // namespace tools
