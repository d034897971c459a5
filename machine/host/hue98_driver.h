// The resident palette driver in a machine: its block found and read through the machine's
// memory, and installed or updated by the host tool.
#pragma once

#include <string>
#include <vector>

#include "machine/dos/dos_memory.h"
#include "machine/dos/hue98.h"
#include "machine/host/machine.h"

namespace machine {

// The chain from its first block, read through the machine's far addresses. `broken` is set when
// a block is neither 'M' nor 'Z' or the chain leaves conventional memory; the list then ends
// before that block.
struct MemoryChain {
    std::vector<MemoryBlock> blocks;
    bool broken = false;
};
MemoryChain memory_chain(Machine& machine);

// The machine's memory through its far addresses, for the readers of machine/dos.
FarReader far_reader(Machine& machine);

// The driver's block in the machine's memory, found by the one search of machine/dos/hue98.h,
// and its address (null when there is none).
Hue98Search find_hue98_block(Machine& machine);
FarPtr find_hue98(Machine& machine);

// The block at `block`, of either form (the 256 entries only where its control block holds
// them); the driver's defaults for a null address or one past the memory.
Hue98 read_hue98(Machine& machine, FarPtr block);

// Writes brightness and palette into the driver's block in the form the driver names (with the
// 256 entries where it has them), allocating it first when the driver is not installed; the
// new block owns itself, as a program that stays resident does, so no program's end frees it.
// A driver's block too small for the 256-colour form moves to a larger one. Null with a message
// when DOS has no room.
FarPtr install_hue98(Machine& machine, const Hue98& driver, std::string& error);

}  // namespace machine
