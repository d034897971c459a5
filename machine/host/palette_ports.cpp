#include "machine/host/palette_ports.h"

#include "machine/chips/ports.h"

namespace machine {

void out_palette_entry(Machine& machine, uint8_t index, const PaletteEntry& entry) {
    machine.outp(port_palette_index, index);
    machine.outp(port_palette_green, entry.green);
    machine.outp(port_palette_red, entry.red);
    machine.outp(port_palette_blue, entry.blue);
}

}  // namespace machine
