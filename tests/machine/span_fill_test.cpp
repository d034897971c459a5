#include <gtest/gtest.h>

#include <vector>

#include "machine/chips/ports.h"
#include "machine/chips/screen.h"
#include "machine/chips/span_fill.h"
#include "machine/host/machine.h"
#include "machine/host/state.h"
#include "quiet_machine.h"

namespace machine {
namespace {

struct Area {
    uint32_t offset;
    uint32_t count;
    uint32_t rows;
};

// Every start within a vector of the widest width and lengths about the vector widths, one
// and a few rows; and the screen's own edges: whole rows, the last column, the last row with
// the byte after it, and the last words of the plane.
std::vector<Area> areas() {
    std::vector<Area> a;
    for (uint32_t offset = 0; offset < 17; ++offset)
        for (uint32_t count : {1, 2, 3, 4, 8, 15, 16, 17, 31, 33, 63, 79, 80})
            for (uint32_t rows : {1, 3}) a.push_back({offset, count, rows});
    a.push_back({0, 80, screen_height});
    a.push_back({79, 1, screen_height});
    a.push_back({78, 2, 5});
    a.push_back({uint32_t(screen_bytes - row_bytes), row_bytes + 1, 1});
    a.push_back({plane_bytes - 17, 17, 1});
    a.push_back({plane_bytes - 80 * 4 - 3, 3, 5});
    return a;
}

const std::vector<SpanMasks> mask_sets{
    {0x1f, 0xff, 0xf8}, {0x5a, 0x3c, 0x00}, {0xff, 0xff, 0xff}, {0x80, 0x00, 0x01}};

void scramble(Planes& planes) {
    for (uint32_t i = 0; i < plane_bytes; ++i) planes.words()[i] = i * 2654435761u;
}

// Word by word, as the GRCG's byte writes would set them.
void fill_by_words(Planes& planes, const Area& a, uint32_t value, SpanMasks m) {
    for (uint32_t row = 0; row < a.rows; ++row)
        for (uint32_t i = 0; i < a.count; ++i) {
            const uint8_t mask = a.count == 1       ? m.first & m.last
                                 : i == 0           ? m.first
                                 : i == a.count - 1 ? m.last
                                                    : m.middle;
            uint32_t& word = planes.words()[a.offset + row * row_bytes + i];
            word = (word & ~every_lane(mask)) | (value & every_lane(mask));
        }
}

// Each vector width of the host, against the words set one at a time; nothing outside the
// area may change, in the vectors that hold its ends either.
TEST(SpanFill, EveryWidthSetsTheAreaAndNothingElse) {
    const uint32_t value = 0x0ff0f00f;
    auto want = std::make_unique<Planes>(), got = std::make_unique<Planes>();
    for (size_t width = 0; width < host_span_fills().size(); ++width)
        for (const SpanMasks& m : mask_sets)
            for (const Area& a : areas()) {
                scramble(*want);
                scramble(*got);
                fill_by_words(*want, a, value, m);
                host_span_fills()[width](*got, a.offset, a.count, a.rows, value, m);
                ASSERT_TRUE(*got == *want)
                    << "fill " << width << " offset " << a.offset << " count " << a.count
                    << " rows " << a.rows << " masks " << int(m.first) << " " << int(m.middle)
                    << " " << int(m.last);
            }
}

void set_tiles(Machine& m, uint8_t mode) {
    m.outp(port_grcg_mode, mode);
    for (uint8_t t : {0x0f, 0xf0, 0xff, 0x00}) m.outp(port_grcg_tile, t);
}

// The box's one call against the calls a row of it makes, in every mode of the GRCG and with
// the cursor shown: the same plane bytes and the same count of drawing-bracket violations.
// Areas that run past the plane's end, or start past it, wrap as each row's calls would.
TEST(SpanFill, OneCallForABoxMatchesTheCallsOfItsRows) {
    std::vector<Area> all = areas();
    for (uint32_t offset : {plane_bytes - 100, plane_bytes - 1, 2 * plane_bytes - 90})
        all.push_back({offset, 40, 3});
    for (uint8_t mode : {0xc0, 0xc4, 0x80, 0x00})
        for (bool cursor_shown : {false, true})
            for (const SpanMasks& masks : mask_sets) {
                Machine box(test_support::quiet_config()), rows(test_support::quiet_config());
                for (Machine* m : {&box, &rows}) {
                    scramble(m->state().planes);
                    set_tiles(*m, mode);
                    if (cursor_shown) {
                        Regs show{1};
                        m->int33(show);
                    }
                }
                for (const Area& a : all) {
                    box.grcg_fill_span_rows(uint16_t(a.offset), uint16_t(a.count), uint16_t(a.rows),
                                            masks);
                    for (uint32_t row = 0; row < a.rows; ++row) {
                        const auto at = uint16_t(a.offset + row * row_bytes);
                        if (a.count == 1) {
                            rows.grcg_write(at, masks.first & masks.last);
                            continue;
                        }
                        rows.grcg_write(at, masks.first);
                        if (a.count > 2)
                            rows.grcg_fill(uint16_t(at + 1), masks.middle, uint16_t(a.count - 2));
                        if (masks.last) rows.grcg_write(uint16_t(at + a.count - 1), masks.last);
                    }
                    ASSERT_TRUE(box.state().planes == rows.state().planes)
                        << "mode " << int(mode) << " cursor " << cursor_shown << " offset "
                        << a.offset << " count " << a.count << " rows " << a.rows;
                    ASSERT_EQ(box.bracket_violations(), rows.bracket_violations());
                }
            }
}

TEST(SpanFill, AnEmptyBoxIsNoAccess) {
    Machine m(test_support::quiet_config());
    Regs show{1};
    m.int33(show);
    set_tiles(m, 0xc0);
    m.grcg_fill_span_rows(0, 0, 3, {0xff, 0xff, 0xff});
    m.grcg_fill_span_rows(0, 4, 0, {0xff, 0xff, 0xff});
    EXPECT_EQ(m.bracket_violations(), 0u);
    EXPECT_EQ(m.state().planes, Planes{});
}

}  // namespace
}  // namespace machine
