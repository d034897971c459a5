// The commands of the host tool pc98, each over a booted machine.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "machine/host/machine.h"
#include "tools/file_palette.h"
#include "tools/picture.h"

namespace tools {

// Installs or updates the palette driver with `brightness` and a palette: the file's where it
// gives one, else the installed driver's own (the registers may show it dimmed), else the
// palette registers. The registers then show that palette at that brightness.
bool install_driver(machine::Machine& machine, uint8_t brightness,
                    const std::optional<FilePalette>& file_palette, std::string& error);

// Puts the picture on the screen and its palette into the registers and, when the driver is
// installed, into the driver's palette (the registers then show it at its brightness).
// False with a message, the machine unchanged, when the driver's block cannot take it.
bool load_picture(machine::Machine& machine, const Picture& picture, std::string& error);

// Makes the machine new: blank planes, the default palette, fresh DOS memory of `memory_kb`
// without the driver. The running program keeps a block of its own in the new memory. False
// with a message, the machine unchanged, when the program does not fit in that memory.
bool reset_machine(machine::Machine& machine, int memory_kb, std::string& error);

// The image's path, the chain of memory blocks, the registers and the driver.
void print_info(machine::Machine& machine, const std::string& image_path, std::FILE* out);

}  // namespace tools
