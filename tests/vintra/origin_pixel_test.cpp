// The default rotate count: the colour index of the screen's top-left pixel, one bit a plane.
#include "vintra/origin_pixel.h"

#include <gtest/gtest.h>

#include "quiet_machine.h"

namespace {

using test_support::quiet_config;

// Every pixel around (0, 0), in its byte and the bytes beside it, takes the other planes, so
// an index read from a wrong bit or a plane left out shows.
TEST(OriginPixel, EachPlaneGivesItsBit) {
    for (int16_t index : {0, 1, 2, 4, 8, 15, 5, 10, 9, 6, 3, 12}) {
        machine::Machine m(quiet_config());
        for (int plane = 0; plane < 4; ++plane) {
            const bool set = (index & (1 << plane)) != 0;
            const uint8_t origin = set ? machine::pixel_mask(0) : 0;
            const uint8_t others = set ? 0 : uint8_t(~machine::pixel_mask(0));
            m.vram_write(plane, 0, uint8_t(origin | others));
            m.vram_write(plane, 1, set ? 0x00 : 0xff);
            m.vram_write(plane, 80, set ? 0x00 : 0xff);
        }
        EXPECT_EQ(vintra::origin_pixel(m), index) << "index " << index;
    }
}

}  // namespace
