/*
 * Sends a colour entry to the machine as four port writes, one template serving both entry types.
 */
#include "machine/host/palette_ports.h"

#include "machine/chips/ports.h"

namespace machine {

namespace {

template <class Entry>
void out_entry(Machine& machine, uint8_t index, const Entry& entry) {
    // The index goes first, as it selects the entry the three colour writes change.
    machine.outp(port_palette_index, index);
    machine.outp(port_palette_green, entry.green);
    machine.outp(port_palette_red, entry.red);
    machine.outp(port_palette_blue, entry.blue);
}

}  // namespace

void out_palette_entry(Machine& machine, uint8_t index, const PaletteEntry& entry) {
    out_entry(machine, index, entry);
}

void out_palette_entry256(Machine& machine, uint8_t index, const PaletteEntry256& entry) {
    out_entry(machine, index, entry);
}

}  // namespace machine
