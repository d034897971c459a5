// The 256-colour screen: its mode port, its palette ports, graphics memory at physical addresses
// on both screens, and the linear window's bulk calls against a byte-by-byte model of them.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "machine/chips/packed.h"
#include "machine/chips/ports.h"
#include "machine/chips/render.h"
#include "machine/host/machine.h"
#include "machine/host/state.h"
#include "quiet_machine.h"

namespace machine {
namespace {

using test_support::quiet_config;

void show_256(Machine& m) {
    m.outp(port_mode_flip_flop_2, 0x07);
    m.outp(port_mode_flip_flop_2, 0x21);
}

// The linear window open on the 256-colour screen.
void open_linear(Machine& m) {
    show_256(m);
    m.memory_write(register_linear_window, 0x01);
}

struct ModeCase {
    const char* name;
    std::vector<uint8_t> writes;  // to port 6Ah, in order
    ScreenMode screen;
};

class ModePort : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ModePort, SwitchesOnlyWhileTheChangeIsAllowed) {
    Machine m(quiet_config());
    for (uint8_t v : GetParam().writes) m.outp(port_mode_flip_flop_2, v);
    EXPECT_EQ(m.screen_mode(), GetParam().screen);
    EXPECT_EQ(m.unknown_port_accesses(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Writes, ModePort,
    ::testing::Values(
        ModeCase{"new_machine", {}, ScreenMode::colours16},
        ModeCase{"allowed_then_256", {0x07, 0x21}, ScreenMode::colours256},
        ModeCase{"256_without_leave", {0x21}, ScreenMode::colours16},
        ModeCase{"leave_taken_back", {0x07, 0x06, 0x21}, ScreenMode::colours16},
        ModeCase{"back_to_16", {0x07, 0x21, 0x20}, ScreenMode::colours16},
        ModeCase{"back_needs_leave_too", {0x07, 0x21, 0x06, 0x20}, ScreenMode::colours256},
        ModeCase{"analog_colours_beside_it", {0x01, 0x07, 0x21, 0x00}, ScreenMode::colours256},
        ModeCase{"again_and_again", {0x07, 0x21, 0x20, 0x21}, ScreenMode::colours256}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(PalettePorts, ReachTheEntriesOfTheScreenShown) {
    Machine m(quiet_config());
    const Palette16 sixteen = m.state().palette.entries;
    show_256(m);
    m.outp(port_palette_index, 200);
    m.outp(port_palette_green, 0x12);
    m.outp(port_palette_red, 0xfe);
    m.outp(port_palette_blue, 0x80);
    m.outp(port_palette_index, 3);
    m.outp(port_palette_blue, 0xff);
    const State& s = m.state();
    EXPECT_EQ(s.palette.entries256[200], (PaletteEntry256{0x12, 0xfe, 0x80})) << "all 8 bits";
    EXPECT_EQ(s.palette.entries256[3].blue, 0xff);
    EXPECT_EQ(s.palette.entries, sixteen) << "the 16 registers are a set of their own";

    m.outp(port_mode_flip_flop_2, 0x20);
    m.outp(port_palette_index, 200);  // entry 8 on the 16-colour screen
    m.outp(port_palette_green, 0x12);
    EXPECT_EQ(m.state().palette.entries[8].green, 2);
    EXPECT_EQ(m.state().palette.entries256[200], (PaletteEntry256{0x12, 0xfe, 0x80}));
}

TEST(PalettePorts, ANewMachineHasTheDigitalColoursFirst) {
    Machine m(quiet_config());
    const Palette256& e = m.state().palette.entries256;
    EXPECT_EQ(e[0], (PaletteEntry256{0, 0, 0}));
    EXPECT_EQ(e[1], (PaletteEntry256{0, 0, 7 * 17}));
    EXPECT_EQ(e[15], (PaletteEntry256{255, 255, 255}));
    EXPECT_EQ(e[16], (PaletteEntry256{0, 0, 0}));
}

// Each case writes a byte at an address and reads it back, on one screen with some registers set.
struct MemoryCase {
    const char* name;
    bool screen_256;
    uint8_t bank_a8, bank_b0, linear;  // the registers, on the 256-colour screen
    uint32_t address;
    int plane;              // the plane the byte lands in, or -1
    int64_t packed_offset;  // the packed screen's offset it lands at, or -1
};

class GraphicsMemory : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(GraphicsMemory, ReachesWhatTheScreenMapsThere) {
    const MemoryCase& c = GetParam();
    Machine m(quiet_config());
    if (c.screen_256) {
        show_256(m);
        m.memory_write(register_bank_a8, c.bank_a8);
        m.memory_write(register_bank_b0, c.bank_b0);
        m.memory_write(register_linear_window, c.linear);
    }
    m.memory_write(c.address, 0x5a);
    const State& s = std::as_const(m).state();
    const bool nothing = c.plane < 0 && c.packed_offset < 0;
    EXPECT_EQ(m.unmapped_memory_accesses(), nothing ? 1u : 0u);
    for (int p = 0; p < 4; ++p)
        for (uint32_t at : {0u, 4u, 0x7fffu, 0x1234u}) {
            const bool here = p == c.plane && at == (c.address & 0x7fff);
            EXPECT_EQ(s.planes.byte(p, at), here ? 0x5a : 0) << p << ":" << at;
        }
    std::vector<uint8_t> expected(packed_bytes, 0);
    if (c.packed_offset >= 0) expected[std::size_t(c.packed_offset)] = 0x5a;
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), s.packed.pixels.bytes().begin()));
    EXPECT_EQ(m.memory_read(c.address), nothing ? 0xff : 0x5a);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, GraphicsMemory,
    ::testing::Values(
        MemoryCase{"plane_0", false, 0, 0, 0, 0xa8000, 0, -1},
        MemoryCase{"plane_1", false, 0, 0, 0, 0xb1234, 1, -1},
        MemoryCase{"plane_2_last", false, 0, 0, 0, 0xbffff, 2, -1},
        MemoryCase{"plane_3_not_a_register", false, 0, 0, 0, 0xe0004, 3, -1},
        MemoryCase{"no_linear_window_on_16", false, 0, 0, 0, 0xf00000, -1, -1},
        MemoryCase{"below_the_planes", false, 0, 0, 0, 0xa7fff, -1, -1},
        MemoryCase{"window_a8_bank_0", true, 0, 0, 0, 0xa8000, -1, 0},
        MemoryCase{"window_a8_bank_3", true, 3, 0, 0, 0xa8010, -1, 3 * 0x8000 + 0x10},
        MemoryCase{"window_b0_bank_1", true, 0, 1, 0, 0xb7fff, -1, 0xffff},
        MemoryCase{"bank_7_past_the_screen", true, 7, 0, 0, 0xafd00, -1, -1},
        MemoryCase{"bank_7_last_pixel", true, 7, 0, 0, 0xa8000 + 255999 - 7 * 0x8000, -1, 255999},
        MemoryCase{"bank_number_modulo_16", true, 0x12, 0, 0, 0xa8001, -1, 2 * 0x8000 + 1},
        MemoryCase{"b8000_holds_nothing", true, 0, 0, 0, 0xb8000, -1, -1},
        MemoryCase{"linear_closed", true, 0, 0, 0, 0xf00000, -1, -1},
        MemoryCase{"linear_first", true, 0, 0, 1, 0xf00000, -1, 0},
        MemoryCase{"linear_last_pixel", true, 0, 0, 1, 0xf00000 + 255999, -1, 255999},
        MemoryCase{"linear_past_the_screen", true, 0, 0, 1, 0xf00000 + 256000, -1, -1},
        MemoryCase{"e0000_holds_no_plane", true, 0, 0, 0, 0xe0008, -1, -1}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(GraphicsMemory, RegistersKeepTheirBitsAndAreReachedOnlyOn256) {
    Machine m(quiet_config());
    show_256(m);
    m.memory_write(register_bank_a8, 0xf5);
    m.memory_write(register_bank_a8 + 1, 0xff);  // the word's high byte takes nothing
    m.memory_write(register_bank_b0, 9);
    m.memory_write(register_linear_window, 0x03);
    EXPECT_EQ(m.memory_read(register_bank_a8), 0x05);
    EXPECT_EQ(m.memory_read(register_bank_a8 + 1), 0x00);
    EXPECT_EQ(m.memory_read(register_bank_b0), 9);
    EXPECT_EQ(m.memory_read(register_linear_window), 1);
    EXPECT_EQ(m.memory_read(register_pixel_form), 0);
    EXPECT_EQ(m.unmapped_memory_accesses(), 0u);

    // Another pixel form than packed pixels closes every window.
    m.memory_write(register_pixel_form, 1);
    m.memory_write(0xa8000, 1);
    m.memory_write(linear_window, 1);
    EXPECT_EQ(m.unmapped_memory_accesses(), 2u);

    // On the 16-colour screen the registers' addresses are plane 3's bytes.
    m.outp(port_mode_flip_flop_2, 0x20);
    EXPECT_EQ(m.memory_read(register_bank_b0), 0);
    m.memory_write(register_bank_b0, 0x77);
    EXPECT_EQ(m.state().planes.byte(3, 6), 0x77);
    EXPECT_EQ(m.state().packed.bank[1], 9);
}

TEST(GraphicsMemory, PlanesKeepTheirBytesWhileThePackedScreenShows) {
    Machine m(quiet_config());
    m.memory_write(0xa8000 + 5, 0x81);
    show_256(m);
    m.memory_write(0xa8000 + 5, 0x42);  // a packed pixel now
    m.vram_write(1, 7, 0x33);           // the plane calls reach the planes on either screen
    EXPECT_EQ(m.memory_read(0xb0000 + 7), 0x00) << "the window, not plane 1";
    m.outp(port_mode_flip_flop_2, 0x20);
    EXPECT_EQ(m.memory_read(0xa8000 + 5), 0x81);
    EXPECT_EQ(m.memory_read(0xb0000 + 7), 0x33);
    EXPECT_EQ(m.state().packed.pixels.bytes()[5], 0x42);
}

// With the GRCG on, a write to a plane's address acts through it, as vram_write does.
TEST(GraphicsMemory, PlaneWritesGoThroughTheGrcg) {
    Machine m(quiet_config());
    m.outp(port_grcg_mode, 0xc0);
    for (uint8_t tile : {0xff, 0x00, 0xff, 0x00}) m.outp(port_grcg_tile, tile);
    m.memory_write(0xb8000 + 10, 0x0f);
    m.outp(port_grcg_mode, 0x00);
    const State& s = std::as_const(m).state();
    EXPECT_EQ(s.planes.byte(0, 10), 0x0f);
    EXPECT_EQ(s.planes.byte(1, 10), 0x00);
    EXPECT_EQ(s.planes.byte(2, 10), 0x0f);
}

// What each bulk call must do, byte by byte through memory_read and memory_write.
struct Model {
    Machine& m;
    uint8_t read(uint64_t address) {
        return address >= linear_window && address - linear_window < packed_bytes
                   ? m.memory_read(uint32_t(address))
                   : 0xff;
    }
    void write(uint64_t address, uint8_t v) {
        if (address >= linear_window && address - linear_window < packed_bytes)
            m.memory_write(uint32_t(address), v);
    }
};

// One bulk call: what it does on a machine, and the same through the model.
struct BulkCase {
    const char* name;
    uint32_t address, width, rows;
    uint32_t to;  // the copy's destination
    bool unmapped;
};

class LinearWindow : public ::testing::TestWithParam<BulkCase> {
  protected:
    // Two machines with the same random packed screen, the linear window open.
    void SetUp() override {
        std::mt19937 random(5);
        for (Machine* m : {&fast, &slow}) {
            open_linear(*m);
            random.seed(5);
            for (uint8_t& b : m->state().packed.pixels.bytes()) b = uint8_t(random());
        }
    }
    void expect_same_screens(const char* call) {
        EXPECT_TRUE(std::as_const(fast).state().packed.pixels ==
                    std::as_const(slow).state().packed.pixels)
            << call;
        EXPECT_EQ(fast.unmapped_memory_accesses(), GetParam().unmapped ? 1u : 0u) << call;
        EXPECT_EQ(fast.bracket_violations(), 0u) << call;
    }
    std::vector<uint8_t> source() const {
        const BulkCase& c = GetParam();
        std::vector<uint8_t> bytes(std::size_t(c.width) * c.rows);
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 13 + 1);
        return bytes;
    }
    Machine fast{quiet_config()}, slow{quiet_config()};
};

TEST_P(LinearWindow, BulkCallsDoWhatTheirBytesWouldDo) {
    const BulkCase& c = GetParam();
    Model model{slow};
    const std::vector<uint8_t> src = source();
    auto at = [&](uint32_t r, uint32_t x) {
        return uint64_t(c.address) + uint64_t(r) * packed_row_bytes + x;
    };

    std::vector<uint8_t> got(src.size(), 0), want(src.size(), 0);
    fast.linear_read_rect(c.address, c.width, c.rows, got.data());
    for (uint32_t r = 0; r < c.rows; ++r)
        for (uint32_t x = 0; x < c.width; ++x) want[r * c.width + x] = model.read(at(r, x));
    EXPECT_EQ(got, want);
    EXPECT_EQ(fast.unmapped_memory_accesses(), c.unmapped ? 1u : 0u);
    if (c.rows == 1) {
        std::vector<uint8_t> span(src.size(), 0);
        fast.linear_read(c.address, span.data(), c.width);
        EXPECT_EQ(span, want);
    }

    auto reset_counts = [&] { fast.state().unmapped_memory_accesses = 0; };
    reset_counts();
    fast.linear_write_rect(c.address, c.width, c.rows, src.data());
    for (uint32_t r = 0; r < c.rows; ++r)
        for (uint32_t x = 0; x < c.width; ++x) model.write(at(r, x), src[r * c.width + x]);
    expect_same_screens("write");

    reset_counts();
    fast.linear_fill_rect(c.address, c.width, c.rows, 0xc3);
    for (uint32_t r = 0; r < c.rows; ++r)
        for (uint32_t x = 0; x < c.width; ++x) model.write(at(r, x), 0xc3);
    expect_same_screens("fill");
    if (c.rows == 1) {
        reset_counts();
        fast.linear_fill(c.address, 0x3c, c.width);
        for (uint32_t x = 0; x < c.width; ++x) model.write(at(0, x), 0x3c);
        expect_same_screens("span fill");
        reset_counts();
        fast.linear_write(c.address, src.data(), c.width);
        for (uint32_t x = 0; x < c.width; ++x) model.write(at(0, x), src[x]);
        expect_same_screens("span write");
    }

    // The copy: from a screen with a pattern of its own.
    for (Machine* m : {&fast, &slow})
        for (std::size_t i = 0; i < packed_bytes; ++i)
            m->state().packed.pixels.bytes()[i] = uint8_t(i * 7 + i / 640);
    reset_counts();
    fast.linear_copy_rect(c.address, c.to, c.width, c.rows);
    std::vector<uint8_t> buffer(src.size());
    for (uint32_t r = 0; r < c.rows; ++r)
        for (uint32_t x = 0; x < c.width; ++x) buffer[r * c.width + x] = model.read(at(r, x));
    for (uint32_t r = 0; r < c.rows; ++r)
        for (uint32_t x = 0; x < c.width; ++x)
            model.write(uint64_t(c.to) + uint64_t(r) * packed_row_bytes + x,
                        buffer[r * c.width + x]);
    expect_same_screens("copy");
}

constexpr uint32_t lw = linear_window;
constexpr uint32_t screen_end = linear_window + packed_bytes;

INSTANTIATE_TEST_SUITE_P(
    Spans, LinearWindow,
    ::testing::Values(
        BulkCase{"one_byte", lw + 100, 1, 1, lw + 5000, false},
        BulkCase{"a_row", lw + 640 * 3, 640, 1, lw, false},
        BulkCase{"longer_than_a_row", lw + 17, 2000, 1, lw + 90000, false},
        BulkCase{"box", lw + 640 * 10 + 30, 100, 50, lw + 640 * 200 + 300, false},
        BulkCase{"copy_down_overlapping", lw + 640 * 10 + 30, 100, 50, lw + 640 * 15 + 33, false},
        BulkCase{"copy_up_overlapping", lw + 640 * 15 + 33, 100, 50, lw + 640 * 10 + 30, false},
        BulkCase{"copy_one_pixel_right", lw + 640 * 5, 640, 20, lw + 640 * 5 + 1, false},
        BulkCase{"copy_rows_wider_than_the_screen", lw, 1000, 3, lw + 700, false},
        BulkCase{"whole_screen", lw, 640, 400, lw, false},
        BulkCase{"past_the_last_row", lw + 640 * 398, 640, 4, lw, true},
        BulkCase{"over_the_screen_end", screen_end - 10, 20, 1, lw, true},
        BulkCase{"before_the_window", lw - 5, 10, 2, lw + 640, true},
        BulkCase{"outside_the_window", 0x100000, 64, 2, lw + 640, true},
        BulkCase{"past_the_address_space", 0xffffff00, 0x200, 1, lw, true},
        BulkCase{"nothing", lw + 5, 0, 0, lw + 9, false}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(LinearWindow, ClosedItReachesNothing) {
    Machine m(quiet_config());
    std::vector<uint8_t> bytes(64, 0x11);
    m.linear_write(linear_window, bytes.data(), 64);  // 16 colours: no window
    show_256(m);
    m.linear_fill(linear_window, 0x22, 64);  // 256 colours, the window not opened
    m.linear_read(linear_window, bytes.data(), 64);
    EXPECT_EQ(bytes, std::vector<uint8_t>(64, 0xff));
    EXPECT_EQ(m.unmapped_memory_accesses(), 3u);
    EXPECT_TRUE(std::as_const(m).state().packed.pixels == PackedPixels{});
}

// Each call counts as a screen access while the cursor shows, a rectangle one a row, as the
// plane calls count.
TEST(LinearWindow, AccessesWhileTheCursorShowsAreCounted) {
    Machine m(quiet_config());
    open_linear(m);
    Regs show{1};
    m.int33(show);
    uint8_t bytes[640 * 4] = {};
    m.linear_read(linear_window, bytes, 10);
    m.linear_write(linear_window, bytes, 10);
    m.linear_fill(linear_window, 1, 10);
    m.memory_write(linear_window, 1);
    EXPECT_EQ(m.memory_read(linear_window), 1);
    EXPECT_EQ(m.bracket_violations(), 5u);
    m.linear_read_rect(linear_window, 10, 4, bytes);
    m.linear_write_rect(linear_window, 10, 4, bytes);
    m.linear_fill_rect(linear_window, 10, 4, 1);
    m.linear_copy_rect(linear_window, linear_window + 640 * 8, 10, 4);
    EXPECT_EQ(m.bracket_violations(), 5u + 16u);
    m.memory_read(register_bank_a8);  // a register is no screen access
    EXPECT_EQ(m.bracket_violations(), 21u);
}

TEST(Render, PackedPathsAgreeAndShowEachByteThroughItsEntry) {
    Machine m(quiet_config());
    show_256(m);
    std::mt19937 random(11);
    State& s = m.state();
    for (uint8_t& b : s.packed.pixels.bytes()) b = uint8_t(random());
    for (PaletteEntry256& e : s.palette.entries256)
        e = {uint8_t(random()), uint8_t(random()), uint8_t(random())};
    const Colours256 colours = colours_of(s.palette.entries256);
    std::vector<uint32_t> portable(packed_bytes), permuted(packed_bytes), whole(packed_bytes);
    render_packed_portable(s.packed.pixels, colours, portable.data(), 0, screen_height);
    m.render_rgba(whole.data());
    EXPECT_EQ(portable, whole);
    for (int y : {0, 123, 399})
        for (int x : {0, 63, 64, 639}) {
            const PaletteEntry256& e = s.palette.entries256[s.packed.pixels.bytes()[y * 640 + x]];
            EXPECT_EQ(portable[y * 640 + x],
                      0xff000000u | uint32_t(e.red) << 16 | uint32_t(e.green) << 8 | e.blue);
        }
    if (!render_packed_permuted(s.packed.pixels, colours, permuted.data(), 0, screen_height))
        GTEST_SKIP() << "no byte permutes here";
    EXPECT_EQ(portable, permuted);
    std::vector<uint32_t> rows(640 * 3);
    ASSERT_TRUE(render_packed_permuted(s.packed.pixels, colours, rows.data(), 200, 3));
    EXPECT_TRUE(std::equal(rows.begin(), rows.end(), portable.begin() + 640 * 200));
}

}  // namespace
}  // namespace machine
