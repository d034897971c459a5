#include "machine/dos/hue98.h"

namespace machine {

Hue98Palette hue98_shown_palette(const Hue98& driver) {
    Hue98Palette shown{};
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 3; ++c)
            shown[i][c] = uint8_t(unsigned(driver.palette[i][c]) * driver.brightness / 100);
    return shown;
}

}  // namespace machine
