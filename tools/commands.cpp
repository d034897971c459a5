/*
 * Carries out commands on a machine: installing the palette driver, putting a picture on the
 * screen, resetting the machine and printing a report. The driver lives in the machine's own
 * memory, so each command looks it up afresh and reads its state from there. Changes are built in
 * a Hue98 value, installed, and only then sent to the palette registers, so a failed install
 * leaves the registers alone. The report only reads and prints.
 */
#include "tools/commands.h"

#include <memory>
#include <stdexcept>
#include <utility>

#include "machine/dos/console.h"
#include "machine/host/hue98_driver.h"
#include "machine/host/state.h"
#include "tools/screen.h"

namespace tools {
namespace {

// Prints one row for each colour component across the 16 entries. The table pairs each label with
// a pointer to the member, so one loop serves all three rows.
void print_palette(std::FILE* out, const machine::Palette16& palette) {
    std::fprintf(out, "    entry:");
    for (int i = 0; i < 16; ++i) std::fprintf(out, " %3d", i);
    static constexpr std::pair<const char*, uint8_t machine::PaletteEntry::*> levels[] = {
        {"green", &machine::PaletteEntry::green},
        {"red", &machine::PaletteEntry::red},
        {"blue", &machine::PaletteEntry::blue}};
    for (const auto& [name, level] : levels) {
        std::fprintf(out, "\n    %5s:", name);
        for (const machine::PaletteEntry& e : palette) std::fprintf(out, " %3d", e.*level);
    }
    std::fprintf(out, "\n");
}

// The file's colours over the driver's: in the 16-colour palette its first 16, and in the 256
// entries of the 256-colour form all it has (a 16-colour file's at 8 bits where it gives them).
void take_file_palette(const FilePalette& file, machine::Hue98& driver) {
    // A 256-colour file has its colours in the 8-bit fields, while a 16-colour file has its main
    // ones in `levels`. This flag selects the fields that the first loop reads.
    const bool colours256 = file.screen == machine::ScreenMode::colours256;
    for (int i = 0; i < 16; ++i) {
        // Entries that the file does not give keep the colour the driver already had. Those of a
        // 256-colour file are converted from 8 bits to the 16-colour palette's levels.
        if (colours256 ? file.present256[i] : file.present[i])
            driver.palette[i] = colours256 ? machine::from_8bit(file.levels256[i]) : file.levels[i];
    }
    // A driver in the 16-colour form has no larger table to fill.
    if (!driver.palette256) return;
    for (int i = 0; i < 256; ++i) {
        // An 8-bit value is preferred where the file has one. Otherwise a 16-colour file's entry
        // is widened: with present[3] set and present256[3] not, entry 3 becomes
        // to_8bit(levels[3]). Entries from 16 up have no such second source.
        if (file.present256[i])
            (*driver.palette256)[i] = file.levels256[i];
        else if (!colours256 && i < 16 && file.present[i])
            (*driver.palette256)[i] = machine::to_8bit(file.levels[i]);
    }
}

// The 256 entries as RRGGBB in hexadecimal, 16 a line.
void print_entries256(std::FILE* out, const machine::Palette256& entries) {
    for (int row = 0; row < 256; row += 16) {
        // Each line is labelled with its first and last entry, so the second one reads 16-31.
        std::fprintf(out, "    %3d-%3d:", row, row + 15);
        for (int i = row; i < row + 16; ++i)
            std::fprintf(out, " %02X%02X%02X", entries[i].red, entries[i].green, entries[i].blue);
        std::fprintf(out, "\n");
    }
}

void print_screen_shows(std::FILE* out, const machine::ScreenShows& shows) {
    using Kind = machine::ScreenShows::Kind;
    if (shows.kind == Kind::unknown) {
        std::fprintf(out, "the screen shows: nothing recorded\n");
        return;
    }
    if (shows.kind == Kind::picture)
        machine::print_escaped(out, "the screen shows: the picture %s\n", shows.path.c_str());
    else if (shows.kind == Kind::chart)
        machine::print_escaped(out, "the screen shows: a chart of the palettes of %s\n",
                               shows.path.c_str());
    else
        machine::print_escaped(out, "the screen shows: set %d of the doll %s\n", shows.set,
                               shows.path.c_str());
    // The last entry is first + count - 1: first 16 and count 16 print as 16 to 31. A count of 0
    // is handled apart, since the range would end before it began.
    for (const machine::PaletteFilePlace& file : shows.palette_files) {
        if (file.count == 0)
            machine::print_escaped(out, "  palette file %s: left out, it did not fit\n",
                                   file.name.c_str());
        else
            machine::print_escaped(out, "  palette file %s: entries %u to %u\n", file.name.c_str(),
                                   unsigned(file.first), unsigned(file.first + file.count - 1));
    }
    for (const std::string& line : shows.warnings.lines)
        machine::print_escaped(out, "  warning: %s\n", line.c_str());
    if (shows.warnings.more)
        std::fprintf(out, "  %u more warnings\n", unsigned(shows.warnings.more));
}

}  // namespace

// Builds the new driver in layers: the current colours, the given brightness, the 256-colour table
// if needed, and the file's colours on top. Once it is installed, the registers are set from the
// same value, so driver and registers start from the same colours.
bool install_driver(machine::Machine& machine, uint8_t brightness,
                    const std::optional<FilePalette>& file_palette, std::string& error) {
    using machine::ScreenMode;
    const machine::FarPtr installed = machine::find_hue98(machine);
    const machine::State& registers = std::as_const(machine).state();
    const machine::Hue98 was = machine::read_hue98(machine, installed);
    machine::Hue98 driver;
    // An installed driver's own palette is the base; the registers serve only when there is none.
    driver.palette = installed.is_null() ? registers.palette.entries : was.palette;
    driver.brightness = brightness;
    // The 256-colour form for a palette of 256 colours, or while the 256-colour screen shows.
    if ((file_palette && file_palette->screen == ScreenMode::colours256) ||
        machine.screen_mode() == ScreenMode::colours256)
        driver.palette256 = was.palette256.value_or(registers.palette.entries256);
    // Must come after palette256 is set up, because take_file_palette fills the 256 entries only
    // if the table exists.
    if (file_palette) take_file_palette(*file_palette, driver);
    // A null address means that the install failed, with the reason in `error`. Returning here
    // keeps the registers as they were.
    if (machine::install_hue98(machine, driver, error).is_null()) return false;
    set_palette_registers(machine, driver);
    return true;
}

// An installed driver is replaced by one with the picture's palette; where there is none, none is
// added, and the value built here only serves to set the registers.
bool load_picture(machine::Machine& machine, const Picture& picture, std::string& error) {
    const machine::FarPtr installed = machine::find_hue98(machine);
    machine::Hue98 driver;
    driver.palette = picture.palette;
    if (picture.screen == machine::ScreenMode::colours256) driver.palette256 = picture.palette256;
    if (!installed.is_null()) {
        // The picture brings no brightness, so the installed driver's setting is carried over.
        driver.brightness = machine::read_hue98(machine, installed).brightness;
        if (machine::install_hue98(machine, driver, error).is_null()) return false;
    }
    // Drawn only after the install has succeeded, so a failure leaves the old picture on the
    // screen.
    put_picture(machine, picture);
    set_palette_registers(machine, driver);
    return true;
}

// Makes a second machine of the wanted memory size and takes its state over into the existing one,
// so references to `machine` stay valid. A size that the constructor rejects with invalid_argument
// is reported before anything has changed; other exceptions pass through to the caller.
bool reset_machine(machine::Machine& machine, int memory_kb, std::string& error) {
    machine::Config config;
    config.memory_kb = memory_kb;
    std::unique_ptr<machine::Machine> fresh;
    try {
        fresh = std::make_unique<machine::Machine>(config);
    } catch (const std::invalid_argument& e) {
        error = std::string("no new machine: ") + e.what();
        return false;
    }
    machine::State& from = fresh->state();
    machine::State& to = machine.state();
    to.take_image_fields(from);
    to.program_psp = from.program_psp;
    // Set after the fields are taken over, so the screen counts as changed whatever the flag was
    // before.
    to.screen_changed = true;
    return true;
}

// Prints the screen, the memory chain, the registers and lastly the driver. The 256-entry register
// table appears only while the 256-colour screen shows. The image path is printed but not opened.
void print_info(machine::Machine& machine, const std::string& image_path, std::FILE* out) {
    std::fprintf(out, "machine image: %s\n", image_path.c_str());
    const bool colours256 = machine.screen_mode() == machine::ScreenMode::colours256;
    std::fprintf(out, "screen: %s\n",
                 colours256 ? "256 colours (the packed screen)" : "16 colours (the four planes)");
    print_screen_shows(out, std::as_const(machine).state().screen_shows);
    const machine::MemoryChain chain = machine::memory_chain(machine);
    const machine::FarPtr driver_at = machine::find_hue98(machine);
    std::fprintf(out, "memory blocks (segment of the control block, kind, owner, size):\n");
    for (const machine::MemoryBlock& block : chain.blocks) {
        // An owner of 0 marks a free block and is tested first. A control block fills the one
        // paragraph before its memory, so a driver at segment 2001 belongs to the control block at
        // 2000.
        const char* what = block.owner == 0                         ? " free"
                           : block.segment + 1 == driver_at.segment ? " palette driver hue98"
                                                                    : "";
        // Sizes are kept in paragraphs of 16 bytes: 256 paragraphs print as 4096 bytes.
        std::fprintf(out, "  %04X  %c  owner %04X  %6u bytes%s\n", block.segment, block.kind,
                     block.owner, unsigned(block.paragraphs) * 16, what);
    }
    if (chain.broken) std::fprintf(out, "  the chain is broken after the last block listed\n");
    const machine::State& s = std::as_const(machine).state();
    std::fprintf(out, "palette registers:\n");
    print_palette(out, s.palette.entries);
    if (colours256) {
        std::fprintf(out, "palette registers of the 256-colour screen (RRGGBB):\n");
        print_entries256(out, s.palette.entries256);
    }
    // Without a driver the report ends here, so anything to be printed in every case has to go
    // above this check.
    if (driver_at.is_null()) {
        std::fprintf(out, "palette driver hue98: not installed\n");
        return;
    }
    const machine::Hue98 driver = machine::read_hue98(machine, driver_at);
    std::fprintf(out, "palette driver hue98: block at %04X:0000, brightness %u%%, %s\n",
                 driver_at.segment, driver.brightness,
                 driver.palette256 ? "256-colour form" : "16-colour form");
    print_palette(out, driver.palette);
    // The 16-colour palette is printed for both forms; the larger table is optional and must be
    // checked before it is read.
    if (driver.palette256) {
        std::fprintf(out, "  its 256 colours (RRGGBB):\n");
        print_entries256(out, *driver.palette256);
    }
}

}  // namespace tools
