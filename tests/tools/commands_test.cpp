/*
 * Tests the commands a host tool runs on a machine: loading a picture, installing the palette
 * driver, resetting the machine and printing its state. A load test builds a picture from a
 * formula, encodes it to a scratch file, reads it back with read_picture, puts it on a Machine and
 * compares the screen and the palette registers with the formula. The driver tests check that the
 * driver keeps the undimmed palette while the registers show it at the driver's brightness. The
 * reset tests compare the result with a newly made Machine.
 */
#include "tools/commands.h"

#include <gtest/gtest.h>

#include <fstream>

#include "machine/host/hue98_driver.h"
#include "machine/host/state.h"
#include "scratch_dir.h"
#include "tests/mag/mag_encoder.h"
#include "tests/tools/png_writer.h"
#include "tools/read_picture.h"
#include "tools/screen.h"

namespace {

using machine::Machine;
using tools::Picture;

// Refers to the live registers, so a test that needs the values from before a command copies them
// first.
const machine::Palette16& registers(Machine& m) {
    return m.state().palette.entries;
}

int screen_index(Machine& m, int x, int y) {
    return machine::pixel_index(
        [&](int plane, uint16_t offset) { return m.vram_read(plane, offset); }, x, y);
}

// Entry 3 is 12, 3, 15. The sixteen colours all differ, which the truecolour case needs to tell a
// wrong pixel by its colour alone.
machine::Palette16 test_palette() {
    machine::Palette16 p;
    for (int i = 0; i < 16; ++i) p[i] = {uint8_t(15 - i), uint8_t(i), uint8_t((i * 5) % 16)};
    return p;
}

Picture patterned(int x, int y, int width, int height) {
    Picture p;
    p.x = x;
    p.y = y;
    p.width = width;
    p.height = height;
    p.palette = test_palette();
    // Neighbours differ by 3 across and 7 down, modulo 16, so a picture shifted by one pixel or
    // one row fails: pixel 2,1 is 6 + 7 = 13.
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px) p.pixels.push_back(uint8_t((px * 3 + py * 7) % 16));
    return p;
}

// Every screen pixel: the picture's inside it, `outside` elsewhere.
void expect_screen(Machine& m, const Picture& p, int outside) {
    // ASSERT_EQ stops this helper at the first wrong pixel, but the calling test goes on.
    for (int y = 0; y < machine::screen_height; ++y)
        for (int x = 0; x < machine::screen_width; ++x) {
            const bool inside = x >= p.x && x < p.x + p.width && y >= p.y && y < p.y + p.height;
            const int want = inside ? p.at(x - p.x, y - p.y) : outside;
            ASSERT_EQ(screen_index(m, x, y), want) << x << "," << y;
        }
}

// A screen filled with colour 9 first, so that pixels beside the picture must stay 9.
void fill_screen_with_9(Machine& m) {
    // 9 is binary 1001, so planes 0 and 3 are filled with ones and planes 1 and 2 with zeros.
    for (int p = 0; p < 4; ++p)
        for (int offset = 0; offset < machine::screen_bytes; ++offset)
            m.vram_write(p, uint16_t(offset), (9 >> p) & 1 ? 0xff : 0x00);
}

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// --- load ------------------------------------------------------------------------------

struct LoadCase {
    // Becomes part of the GoogleTest name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    // The PNG writers are given no place, so the PNG cases stand at 0,0; only the MAG cases are
    // placed elsewhere.
    int x, y, width, height;
    enum Source { indexed_png, rgb_png, mag } source;
};

class Load : public ::testing::TestWithParam<LoadCase> {};

TEST_P(Load, PutsThePictureAtItsPlaceAndItsPaletteInTheRegisters) {
    const LoadCase& c = GetParam();
    const Picture want = patterned(c.x, c.y, c.width, c.height);
    test_support::ScratchDir scratch{"commands_test"};
    const std::string path = scratch.path("picture");
    std::vector<tools_test::Rgb8> colors;
    for (const auto& e : want.palette)
        colors.push_back({uint8_t(e.red * 17), uint8_t(e.green * 17), uint8_t(e.blue * 17)});
    if (c.source == LoadCase::indexed_png) {
        tools_test::write_indexed_png(path, c.width, c.height, want.pixels, colors, 4);
    } else if (c.source == LoadCase::rgb_png) {
        std::vector<tools_test::Rgb8> pixels;
        for (uint8_t i : want.pixels) pixels.push_back(colors[i]);
        tools_test::write_rgb_png(path, c.width, c.height, pixels);
    } else {
        write_bytes(path, mag_test::encode_mag(want).bytes);
    }
    Picture picture;
    std::string error;
    ASSERT_TRUE(tools::read_picture(path, picture, error)) << error;

    Machine m;
    fill_screen_with_9(m);
    ASSERT_TRUE(tools::load_picture(m, picture, error)) << error;
    // A truecolour PNG numbers its colours as they appear, so compare colours, not numbers.
    for (int y = 0; y < c.height; y += 3)
        for (int x = 0; x < c.width; ++x) {
            // Both numberings must lead to the same colour: the screen's number through the
            // registers, the pattern's through its own palette. Every third row is sampled here.
            const int shown = screen_index(m, c.x + x, c.y + y);
            ASSERT_EQ(registers(m)[shown], want.palette[want.at(x, y)]);
        }
    // Indexed PNG and MAG files carry the palette's order, so here the numbers themselves must
    // match, over the whole screen, with 9 left beside the picture.
    if (c.source != LoadCase::rgb_png) {
        expect_screen(m, want, 9);
        EXPECT_EQ(registers(m), want.palette);
    }
    EXPECT_TRUE(machine::find_hue98(m).is_null()) << "load installs no driver";
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, Load,
    ::testing::Values(LoadCase{"indexed_png_top_left", 0, 0, 37, 21, LoadCase::indexed_png},
                      LoadCase{"indexed_png_whole_screen", 0, 0, 640, 400, LoadCase::indexed_png},
                      LoadCase{"truecolour_png", 0, 0, 50, 30, LoadCase::rgb_png},
                      LoadCase{"mag_placed", 24, 13, 80, 40, LoadCase::mag},
                      LoadCase{"mag_bottom_right", 560, 300, 80, 100, LoadCase::mag}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(LoadRefused, APngOf257ColoursLeavesNothingToLoad) {
    std::vector<tools_test::Rgb8> pixels;
    // Red holds the low byte and green the high one, so all 257 colours differ: i = 256 gives
    // 0,1,0, while i = 0 gives 0,0,0.
    for (int i = 0; i < 257; ++i) pixels.push_back({uint8_t(i), uint8_t(i >> 8), 0});
    test_support::ScratchDir scratch{"commands_test"};
    const std::string path = scratch.path("257.png");
    tools_test::write_rgb_png(path, 257, 1, pixels);
    Picture picture;
    std::string error;
    EXPECT_FALSE(tools::read_picture(path, picture, error));
    EXPECT_NE(error.find("more than 256 colours"), std::string::npos) << error;
}

TEST(LoadRefused, AFileThatIsNoPictureIsNamedAsSuch) {
    test_support::ScratchDir scratch{"commands_test"};
    const std::string path = scratch.path("text");
    std::ofstream(path) << "KiSS is not a picture";
    Picture picture;
    std::string error;
    EXPECT_FALSE(tools::read_picture(path, picture, error));
    EXPECT_EQ(error, "is neither a PNG nor a MAG picture");
}

TEST(LoadWithDriver, TheDriverTakesThePaletteAndTheRegistersShowItAtItsBrightness) {
    Machine m;
    std::string error;
    // The driver goes in before the picture: load_picture must then hand the palette to it, and
    // the registers hold the palette dimmed to 50%.
    ASSERT_TRUE(tools::install_driver(m, 50, std::nullopt, error)) << error;
    const Picture picture = patterned(0, 0, 8, 8);
    ASSERT_TRUE(tools::load_picture(m, picture, error)) << error;
    const machine::Hue98 driver = machine::read_hue98(m, machine::find_hue98(m));
    EXPECT_EQ(driver.brightness, 50);
    EXPECT_EQ(driver.palette, picture.palette);
    EXPECT_EQ(registers(m), machine::hue98_shown_palette(driver));
}

// --- hue98 -----------------------------------------------------------------------------

TEST(InstallDriver, WithoutAFileTakesThePaletteRegisters) {
    Machine m;
    // A copy, since a reference would only compare the registers with themselves.
    const machine::Palette16 before = registers(m);
    std::string error;
    ASSERT_TRUE(tools::install_driver(m, 100, std::nullopt, error)) << error;
    const machine::Hue98 driver = machine::read_hue98(m, machine::find_hue98(m));
    EXPECT_EQ(driver.brightness, 100);
    EXPECT_EQ(driver.palette, before);
    EXPECT_EQ(registers(m), before);
}

TEST(InstallDriver, ABrightnessChangeKeepsTheUndimmedPalette) {
    Machine m;
    tools::FilePalette file;
    file.levels = test_palette();
    file.present.fill(true);
    std::string error;
    ASSERT_TRUE(tools::install_driver(m, 30, file, error)) << error;
    machine::Hue98 driver = machine::read_hue98(m, machine::find_hue98(m));
    EXPECT_EQ(registers(m), machine::hue98_shown_palette(driver));
    // Shows that 30% really changed the registers; otherwise the return to full brightness below
    // would prove nothing.
    EXPECT_NE(registers(m), file.levels);
    // Back to full brightness: the palette is the file's again, not the dimmed registers.
    ASSERT_TRUE(tools::install_driver(m, 100, std::nullopt, error)) << error;
    driver = machine::read_hue98(m, machine::find_hue98(m));
    EXPECT_EQ(driver.palette, file.levels);
    EXPECT_EQ(registers(m), file.levels);
}

TEST(InstallDriver, EntriesAFileLeavesEmptyKeepTheDriversOwn) {
    Machine m;
    std::string error;
    ASSERT_TRUE(tools::install_driver(m, 100, std::nullopt, error));
    // At 100% the driver's palette and the registers are the same, so this copy also holds the
    // driver's own entries.
    const machine::Palette16 first = registers(m);
    tools::FilePalette file;
    file.levels = test_palette();
    file.present.fill(true);
    // Their levels still hold the test palette's colours, so an install that ignored `present`
    // would turn entry 4 into 11, 4, 4.
    file.present[4] = file.present[11] = false;
    ASSERT_TRUE(tools::install_driver(m, 100, file, error));
    const machine::Hue98 driver = machine::read_hue98(m, machine::find_hue98(m));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(driver.palette[i], file.present[i] ? file.levels[i] : first[i]) << "entry " << i;
}

// --- reset and info ----------------------------------------------------------------------

TEST(Reset, GivesANewMachineWithoutTheDriver) {
    Machine m;
    std::string error;
    // Driver, palette and video memory are all changed first, so that the reset has something to
    // undo.
    ASSERT_TRUE(tools::install_driver(m, 100, std::nullopt, error));
    ASSERT_TRUE(tools::load_picture(m, patterned(0, 0, 64, 64), error));
    ASSERT_TRUE(tools::reset_machine(m, 256, error)) << error;
    EXPECT_TRUE(machine::find_hue98(m).is_null());
    EXPECT_EQ(m.state().memory.size(), 256u * 1024);
    EXPECT_EQ(m.state().palette.entries, Machine().state().palette.entries);
    for (int p = 0; p < 4; ++p)
        for (int offset = 0; offset < machine::plane_bytes; offset += 97)
            ASSERT_EQ(m.vram_read(p, uint16_t(offset)), 0);
    // The running program still has its own block, which its end frees.
    const uint16_t program = m.state().program_psp;
    EXPECT_FALSE(machine::memory_chain(m).broken);
    // The owner's number is saved above, because the search for leftover blocks needs it after the
    // program has ended.
    m.end_program();
    for (const auto& block : machine::memory_chain(m).blocks) EXPECT_NE(block.owner, program);
}

// Every register the image keeps comes back as a new machine's.
TEST(Reset, PutsTheChipsRegistersBackAsANewMachineHasThem) {
    Machine m;
    // Used again after the reset, so reset_machine has to refill this State in place rather than
    // put another in its stead.
    machine::State& s = m.state();
    s.grcg.write_mode(0x80);
    s.grcg.write_tile(0x55);
    s.palette.index = 9;
    s.crt.write_mode2(0x01);
    s.crt.display_page = 1;
    s.crt.vsync_armed = 1;
    s.pic.mask = 0xff;
    s.pic.in_service = 1;
    std::string error;
    ASSERT_TRUE(tools::reset_machine(m, 640, error)) << error;
    Machine fresh;
    const machine::State& f = fresh.state();
    EXPECT_EQ(s.grcg.mode, f.grcg.mode);
    EXPECT_EQ(s.grcg.tile, f.grcg.tile);
    EXPECT_EQ(s.grcg.tile_turn, f.grcg.tile_turn);
    EXPECT_EQ(s.palette.index, f.palette.index);
    EXPECT_EQ(s.crt.mode2, f.crt.mode2);
    EXPECT_EQ(s.crt.display_page, f.crt.display_page);
    EXPECT_EQ(s.crt.vsync_armed, f.crt.vsync_armed);
    EXPECT_EQ(s.pic.mask, f.pic.mask);
    EXPECT_EQ(s.pic.in_service, f.pic.in_service);
}

TEST(Reset, RefusesAMemoryTooSmallForTheProgramAndChangesNothing) {
    Machine m;
    std::string error;
    ASSERT_TRUE(tools::install_driver(m, 100, std::nullopt, error));
    // A copy of the whole memory: a refused reset must leave every byte as it was, the driver
    // included.
    const machine::MemoryBytes memory = m.state().memory;
    EXPECT_FALSE(tools::reset_machine(m, 32, error));
    EXPECT_NE(error.find("does not fit in 32 KB"), std::string::npos) << error;
    EXPECT_EQ(m.state().memory, memory);
    EXPECT_FALSE(machine::find_hue98(m).is_null());
}

TEST(Info, NamesTheImageTheBlocksAndTheDriver) {
    Machine m;
    std::string error;
    ASSERT_TRUE(tools::install_driver(m, 80, std::nullopt, error));
    test_support::ScratchDir scratch{"commands_test"};
    const std::string path = scratch.path("info.txt");
    std::FILE* out = std::fopen(path.c_str(), "w");
    tools::print_info(m, "/some/machine.img", out);
    // Closing flushes the text; the reading below could otherwise miss what is still buffered.
    std::fclose(out);
    std::ifstream in(path);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(text.find("machine image: /some/machine.img"), std::string::npos);
    EXPECT_NE(text.find("palette driver hue98\n"), std::string::npos) << text;
    EXPECT_NE(text.find("brightness 80%"), std::string::npos) << text;
    // DOS marks the header of the last memory block with Z, so finding it shows that the listing
    // went through to the end of the chain.
    EXPECT_NE(text.find(" Z "), std::string::npos) << "the last block is listed";
}

}  // namespace
