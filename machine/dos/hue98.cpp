#include "machine/dos/hue98.h"

namespace machine {

Palette16 hue98_shown_palette(const Hue98& driver) {
    auto scale = [&](uint8_t level) { return uint8_t(unsigned(level) * driver.brightness / 100); };
    Palette16 shown{};
    for (int i = 0; i < 16; ++i) {
        const PaletteEntry& e = driver.palette[i];
        shown[i] = {scale(e.green), scale(e.red), scale(e.blue)};
    }
    return shown;
}

}  // namespace machine
