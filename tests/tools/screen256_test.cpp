// The host tool's commands on the 256-colour screen: a 256-colour palette file read, the driver
// installed in its 256-colour form, pictures put on the screen each needs, a reset, and info.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "machine/chips/packed.h"
#include "machine/host/hue98_driver.h"
#include "machine/host/state.h"
#include "scratch_dir.h"
#include "tools/commands.h"
#include "tools/file_palette.h"
#include "tools/screen.h"

namespace {

using machine::Machine;
using machine::PaletteEntry256;
using machine::ScreenMode;
using Bytes = std::vector<uint8_t>;

// The fields are in the order green, red, blue. Green and blue use different formulas from red, so
// swapped channels show up, and red alone keeps the 256 colours distinct. Green wraps: colour 99
// has green 298 - 256 = 42, red 156 and blue 57.
PaletteEntry256 colour(int i) {
    return {uint8_t(i * 3 + 1), uint8_t(255 - i), uint8_t(i ^ 0x5a)};
}

// A KISS/GS palette file of `colours` colours a palette at `bits`, two palettes, the first of
// colour(i) (at 12 bits its high nibbles), the second grey.
Bytes kcf(uint16_t colours, uint8_t bits) {
    Bytes b(32, 0);
    b[0] = 'K', b[1] = 'i', b[2] = 'S', b[3] = 'S', b[4] = 0x10, b[5] = bits;
    // The colour count is stored low byte first, so 256 becomes the bytes 0 and 1. The next byte
    // is the number of palettes.
    b[8] = uint8_t(colours), b[9] = uint8_t(colours >> 8), b[10] = 2;
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < colours; ++i) {
            const PaletteEntry256 e = s == 0 ? colour(i) : PaletteEntry256{9, 9, 9};
            if (bits == 24) {
                // The file stores red first, although the entry's first field is green.
                for (uint8_t level : {e.red, e.green, e.blue}) b.push_back(level);
            } else {
                // Two bytes a colour: red and blue share the first, green has the low half of the
                // second. Colour 200 is red 0x37, green 0x59, blue 0x92 and becomes 0x39, 0x05.
                b.push_back(uint8_t((e.red >> 4) << 4 | e.blue >> 4));
                b.push_back(uint8_t(e.green >> 4));
            }
        }
    return b;
}

// Goes through a real file because the reader takes a path. A failed read is recorded without
// stopping the test, and the palette is returned as the reader left it.
tools::FilePalette read(const Bytes& bytes) {
    test_support::ScratchDir scratch{"screen256"};
    const std::string path = scratch.path("file.kcf");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    tools::FilePalette palette;
    std::string error;
    EXPECT_TRUE(tools::read_file_palette(path, palette, error)) << error;
    return palette;
}

TEST(FilePalette256, AKcfOfMoreThan16ColoursGivesThe256ColourScreenItsColours) {
    const tools::FilePalette full = read(kcf(256, 24));
    EXPECT_EQ(full.screen, ScreenMode::colours256);
    for (int i = 0; i < 256; ++i) {
        // The file's second palette is grey throughout, so a match here also shows that the first
        // one was taken.
        EXPECT_EQ(full.levels256[i], colour(i)) << i;
        EXPECT_TRUE(full.present256[i]);
    }
    EXPECT_EQ(full.levels[5], machine::from_8bit(colour(5))) << "its first 16 at 4 bits";

    const tools::FilePalette short_set = read(kcf(40, 24));
    EXPECT_EQ(short_set.screen, ScreenMode::colours256);
    // Entries beyond the file's 40 colours must be marked absent, so that whoever uses the palette
    // can tell them from real black.
    for (int i = 0; i < 256; ++i) EXPECT_EQ(short_set.present256[i], i < 40) << i;

    const tools::FilePalette twelve = read(kcf(256, 12));
    EXPECT_EQ(twelve.screen, ScreenMode::colours256);
    // A 12-bit file holds just the high nibbles, so the expected colour takes the same way down to
    // 4 bits and back up to 8.
    EXPECT_EQ(twelve.levels256[200], machine::to_8bit(machine::from_8bit(colour(200))));

    // A 16-colour file stays on the 16-colour screen, its 8-bit colours kept for the other.
    const tools::FilePalette sixteen = read(kcf(16, 24));
    EXPECT_EQ(sixteen.screen, ScreenMode::colours16);
    EXPECT_EQ(sixteen.levels256[7], colour(7));
    EXPECT_EQ(sixteen.levels[7], machine::from_8bit(colour(7)));
    EXPECT_FALSE(sixteen.present256[16]);
}

// Fills in just the 256-colour half and leaves the 4-bit `levels` at their defaults. The driver's
// 16-colour entries checked below must therefore be derived from the 8-bit ones.
tools::FilePalette palette256() {
    tools::FilePalette file;
    file.screen = ScreenMode::colours256;
    for (int i = 0; i < 256; ++i) file.levels256[i] = colour(i);
    file.present256.fill(true);
    return file;
}

TEST(InstallDriver256, A256ColourPaletteSwitchesTheScreenAndInstallsThatForm) {
    Machine m;
    std::string error;
    ASSERT_TRUE(tools::install_driver(m, 50, palette256(), error)) << error;
    EXPECT_EQ(m.screen_mode(), ScreenMode::colours256);
    const machine::Hue98 driver = machine::read_hue98(m, machine::find_hue98(m));
    // Stops the test when the driver has no 256-colour form, since the next line dereferences the
    // optional.
    ASSERT_TRUE(driver.palette256);
    // The driver keeps the colours undimmed, while the machine's palette holds them at 50%. Entry
    // 99 is green 42, red 156, blue 57 in the driver and 21, 78, 28 on the screen.
    EXPECT_EQ((*driver.palette256)[99], colour(99));
    EXPECT_EQ(driver.palette[3], machine::from_8bit(colour(3)));
    EXPECT_EQ(std::as_const(m).state().palette.entries256, machine::hue98_shown_palette256(driver));
    EXPECT_EQ((std::as_const(m).state().palette.entries256[99]),
              (PaletteEntry256{uint8_t(colour(99).green / 2), uint8_t(colour(99).red / 2),
                               uint8_t(colour(99).blue / 2)}));

    // A brightness change alone keeps the form and the undimmed entries.
    ASSERT_TRUE(tools::install_driver(m, 100, std::nullopt, error)) << error;
    EXPECT_EQ(machine::read_hue98(m, machine::find_hue98(m)).palette256, driver.palette256);
    // At 100% the screen shows the stored colours exactly. Had they been recovered from the dimmed
    // ones, blue 57 would have become 28 and then 56.
    EXPECT_EQ(std::as_const(m).state().palette.entries256, *driver.palette256);

    // A 16-colour file on the 256-colour screen colours its first 16 entries.
    tools::FilePalette sixteen;
    sixteen.levels[2] = {1, 2, 3};
    // Just entry 2 is marked present, so entry 3 must keep its earlier colour although the file's
    // array has a value for it too.
    sixteen.present[2] = true;
    ASSERT_TRUE(tools::install_driver(m, 100, sixteen, error)) << error;
    EXPECT_EQ(m.screen_mode(), ScreenMode::colours256);
    const machine::Hue98 mixed = machine::read_hue98(m, machine::find_hue98(m));
    // The 4-bit colour has to reach both of the driver's palettes: widened to 8 bits in the
    // 256-colour one and as it is in the 16-colour one.
    EXPECT_EQ((*mixed.palette256)[2], machine::to_8bit(sixteen.levels[2]));
    EXPECT_EQ((*mixed.palette256)[3], colour(3));
    EXPECT_EQ(mixed.palette[2], sixteen.levels[2]);
}

// Fills both palettes, as a picture of 256 colours carries its first 16 at 4 bits too. The pixel
// numbers wrap at 256: pixel (60, 0) is 300 - 256 = 44.
machine::Picture picture256(int x, int y, int width, int height) {
    machine::Picture p;
    p.x = x, p.y = y, p.width = width, p.height = height;
    p.screen = ScreenMode::colours256;
    for (int i = 0; i < 256; ++i) p.palette256[i] = colour(i);
    for (int i = 0; i < 16; ++i) p.palette[i] = machine::from_8bit(colour(i));
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px) p.pixels.push_back(uint8_t(px * 5 + py * 11));
    return p;
}

// An 8-bit picture, or a doll's set, of 256 colours gives the driver its 256-colour form.
TEST(InstallDriver256, APictureOf256ColoursGivesAllItsColours) {
    const tools::FilePalette file = tools::picture_palette(picture256(0, 0, 4, 4));
    EXPECT_EQ(file.screen, ScreenMode::colours256);
    EXPECT_EQ(file.levels256[250], colour(250));
    Machine m;
    std::string error;
    ASSERT_TRUE(tools::install_driver(m, 100, file, error)) << error;
    EXPECT_EQ(m.screen_mode(), ScreenMode::colours256);
    EXPECT_EQ(std::as_const(m).state().palette.entries256[250], colour(250));
    EXPECT_EQ(tools::picture_palette(machine::Picture{}).screen, ScreenMode::colours16);
}

TEST(Load256, APictureOf256ColoursGoesOntoThePackedScreen) {
    Machine m;
    std::string error;
    ASSERT_TRUE(tools::install_driver(m, 80, std::nullopt, error)) << error;  // 16 colours
    // Marks a byte of the first plane, to show later that loading onto the packed screen does not
    // touch the planes.
    m.vram_write(0, 0, 0xaa);
    const machine::Picture picture = picture256(30, 20, 200, 100);
    ASSERT_TRUE(tools::load_picture(m, picture, error)) << error;
    EXPECT_EQ(m.screen_mode(), ScreenMode::colours256);
    const machine::State& s = std::as_const(m).state();
    for (int y = 0; y < machine::screen_height; ++y)
        for (int x = 0; x < machine::screen_width; ++x) {
            // The picture covers x 30 to 229 and y 20 to 119. Everything around it must be 0, so
            // the whole screen is compared and not just the picture's area.
            const bool inside = x >= 30 && x < 230 && y >= 20 && y < 120;
            ASSERT_EQ(s.packed.pixels.bytes()[std::size_t(y) * 640 + x],
                      inside ? picture.at(x - 30, y - 20) : 0)
                << x << "," << y;
        }
    EXPECT_EQ(s.packed.linear_on, 0) << "the window left as it was found";
    EXPECT_EQ(s.planes.byte(0, 0), 0xaa) << "the planes keep their bytes";
    const machine::Hue98 driver = machine::read_hue98(m, machine::find_hue98(m));
    // The brightness set before the load must survive, while the driver takes on the picture's
    // colours undimmed.
    EXPECT_EQ(driver.brightness, 80);
    EXPECT_EQ(driver.palette256, picture.palette256);
    EXPECT_EQ(s.palette.entries256, machine::hue98_shown_palette256(driver));
    EXPECT_EQ(m.unmapped_memory_accesses(), 0u);

    // A 16-colour picture then goes back onto the planes, the driver back to 16 colours.
    machine::Picture sixteen;
    sixteen.width = sixteen.height = 8;
    // Eight pixels of colour 3, binary 0011, fill one byte a plane: the first two planes get 0xff
    // and plane 2 gets 0x00. The 0xaa written earlier is overwritten here.
    sixteen.pixels.assign(64, 3);
    sixteen.palette[3] = {4, 5, 6};
    ASSERT_TRUE(tools::load_picture(m, sixteen, error)) << error;
    EXPECT_EQ(m.screen_mode(), ScreenMode::colours16);
    EXPECT_FALSE(machine::read_hue98(m, machine::find_hue98(m)).palette256);
    EXPECT_EQ(m.vram_read(0, 0), 0xff);
    EXPECT_EQ(m.vram_read(2, 0), 0x00);
    EXPECT_EQ(std::as_const(m).state().palette.entries[3],
              machine::hue98_shown_palette(machine::read_hue98(m, machine::find_hue98(m)))[3]);
}

// Sets up the state that a reset has to undo: a full 256-colour picture, a record of what the
// screen shows and a bank register that is not 0. Without these the checks below could pass on a
// reset that did nothing.
TEST(Reset256, GivesA16ColourMachineWithNothingRecorded) {
    Machine m;
    std::string error;
    ASSERT_TRUE(tools::load_picture(m, picture256(0, 0, 640, 400), error)) << error;
    m.state().screen_shows = {
        machine::ScreenShows::Kind::picture, "/pictures/a.png", -1, {}, {{"a warning"}, 0}};
    m.memory_write(machine::register_bank_a8, 3);
    ASSERT_TRUE(tools::reset_machine(m, 640, error)) << error;
    const machine::State& s = std::as_const(m).state();
    EXPECT_EQ(m.screen_mode(), ScreenMode::colours16);
    EXPECT_TRUE(s.packed.pixels == machine::PackedPixels{});
    EXPECT_EQ(s.packed.bank[0], 0);
    EXPECT_EQ(s.palette.entries256, machine::Palette().entries256);
    EXPECT_EQ(s.screen_shows, machine::ScreenShows{});
}

std::string info_of(Machine& m) {
    test_support::ScratchDir scratch{"screen256"};
    const std::string path = scratch.path("info.txt");
    std::FILE* out = std::fopen(path.c_str(), "w");
    tools::print_info(m, "/some/machine.img", out);
    // Closing flushes the buffered text, so this must come before the file is read back.
    std::fclose(out);
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Info256, SaysWhichScreenWhatItShowsAndTheDriversForm) {
    Machine m;
    std::string text = info_of(m);
    EXPECT_NE(text.find("screen: 16 colours"), std::string::npos) << text;
    EXPECT_NE(text.find("the screen shows: nothing recorded"), std::string::npos) << text;

    std::string error;
    ASSERT_TRUE(tools::install_driver(m, 100, palette256(), error)) << error;
    // A palette file is recorded by name, first entry and count. 15 entries from 16 on print as 16
    // to 30, and a count of 0 prints as left out. The number after the warning texts counts
    // further warnings whose text was not kept.
    m.state().screen_shows = {machine::ScreenShows::Kind::doll,
                              "/dolls/d/doll.cnf",
                              3,
                              {{"a.kcf", 0, 16}, {"b.kcf", 16, 15}, {"c.kcf", 0, 0}},
                              {{"`doll.cnf' line 4: a cel is left out", "the border is cut"}, 7}};
    text = info_of(m);
    EXPECT_NE(text.find("screen: 256 colours"), std::string::npos) << text;
    EXPECT_NE(text.find("the screen shows: set 3 of the doll /dolls/d/doll.cnf\n"
                        "  palette file a.kcf: entries 0 to 15\n"
                        "  palette file b.kcf: entries 16 to 30\n"
                        "  palette file c.kcf: left out, it did not fit\n"
                        "  warning: `doll.cnf' line 4: a cel is left out\n"
                        "  warning: the border is cut\n"
                        "  7 more warnings\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("brightness 100%, 256-colour form"), std::string::npos) << text;
    // Entry 17 of the driver's 256 colours, as RRGGBB.
    char entry[8];
    // Six hex digits and the terminating zero fit the buffer. Colour 17 is red 238, green 52, blue
    // 75, so the text is EE344B.
    std::snprintf(entry, sizeof entry, "%02X%02X%02X", colour(17).red, colour(17).green,
                  colour(17).blue);
    // The search starts at the heading of the 256 colours, so a similar row printed earlier cannot
    // match. The row's label is 14 characters with its line break, and entry 16 takes 7 with its
    // space, hence the offset of 21 to entry 17.
    const std::size_t row = text.find("\n     16- 31: ", text.find("its 256 colours"));
    ASSERT_NE(row, std::string::npos) << text;
    EXPECT_EQ(text.substr(row + 21, 6), entry) << text;

    m.state().screen_shows = {
        machine::ScreenShows::Kind::chart, "/dolls/d/c.kcf", -1, {{"c.kcf", 0, 256}}, {}};
    text = info_of(m);
    // The text continues straight into the memory blocks, so an empty list of warnings must print
    // no line of its own.
    EXPECT_NE(text.find("the screen shows: a chart of the palettes of /dolls/d/c.kcf\n"
                        "  palette file c.kcf: entries 0 to 255\n"
                        "memory blocks"),
              std::string::npos)
        << text;
}

}  // namespace
