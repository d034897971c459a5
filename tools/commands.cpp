#include "tools/commands.h"

#include <memory>
#include <stdexcept>
#include <utility>

#include "machine/host/hue98_driver.h"
#include "machine/host/state.h"
#include "tools/screen.h"

namespace tools {
namespace {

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

}  // namespace

bool install_driver(machine::Machine& machine, uint8_t brightness,
                    const std::optional<FilePalette>& file_palette, std::string& error) {
    const machine::FarPtr installed = machine::find_hue98(machine);
    machine::Hue98 driver;
    driver.palette = installed.is_null() ? machine.state().palette.entries
                                         : machine::read_hue98(machine, installed).palette;
    driver.brightness = brightness;
    if (file_palette) {
        for (int i = 0; i < 16; ++i)
            if (file_palette->present[i]) driver.palette[i] = file_palette->levels[i];
    }
    if (machine::install_hue98(machine, driver, error).is_null()) return false;
    set_palette_registers(machine, machine::hue98_shown_palette(driver));
    return true;
}

bool load_picture(machine::Machine& machine, const Picture& picture, std::string& error) {
    const machine::FarPtr installed = machine::find_hue98(machine);
    machine::Hue98 driver;
    driver.palette = picture.palette;
    if (!installed.is_null()) {
        driver.brightness = machine::read_hue98(machine, installed).brightness;
        if (machine::install_hue98(machine, driver, error).is_null()) return false;
    }
    put_picture(machine, picture);
    set_palette_registers(machine, machine::hue98_shown_palette(driver));
    return true;
}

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
    to.screen_changed = true;
    return true;
}

void print_info(machine::Machine& machine, const std::string& image_path, std::FILE* out) {
    std::fprintf(out, "machine image: %s\n", image_path.c_str());
    const machine::MemoryChain chain = machine::memory_chain(machine);
    const machine::FarPtr driver_at = machine::find_hue98(machine);
    std::fprintf(out, "memory blocks (segment of the control block, kind, owner, size):\n");
    for (const machine::MemoryBlock& block : chain.blocks) {
        const char* what = block.owner == 0                         ? " free"
                           : block.segment + 1 == driver_at.segment ? " palette driver hue98"
                                                                    : "";
        std::fprintf(out, "  %04X  %c  owner %04X  %6u bytes%s\n", block.segment, block.kind,
                     block.owner, unsigned(block.paragraphs) * 16, what);
    }
    if (chain.broken) std::fprintf(out, "  the chain is broken after the last block listed\n");
    std::fprintf(out, "palette registers:\n");
    print_palette(out, machine.state().palette.entries);
    if (driver_at.is_null()) {
        std::fprintf(out, "palette driver hue98: not installed\n");
        return;
    }
    const machine::Hue98 driver = machine::read_hue98(machine, driver_at);
    std::fprintf(out, "palette driver hue98: block at %04X:0000, brightness %u%%\n",
                 driver_at.segment, driver.brightness);
    print_palette(out, driver.palette);
}

}  // namespace tools
