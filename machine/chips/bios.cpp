/*
 * Carries out CRT BIOS calls by setting fields of the Crt; the registers are only read, and an
 * unlisted AH changes nothing.
 */
#include "machine/chips/bios.h"

namespace machine {

bool crt_bios(Crt& crt, const Regs& regs) {
    switch (regs.ax >> 8) {
        case 0x40:
            crt.graphics_shown = 1;
            return true;
        case 0x41:
            crt.graphics_shown = 0;
            return true;
        case 0x42:
            crt.display_area = uint8_t(regs.cx >> 8);
            return true;
        default:
            return false;
    }
}

}  // namespace machine
