// Input files that are cut short, run on past their end, or are binary noise: colour files,
// configuration files, state files and MAG pictures. Nothing may crash or read outside a buffer
// (the sanitizer build checks that), and what the readers take must still be sound.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "kolva/app.h"
#include "kolva/bank/palette_files.h"
#include "kolva/settings/config_files.h"
#include "kolva/settings/state_file.h"
#include "machine/host/machine.h"
#include "mag/picture.h"
#include "scratch_dir.h"
#include "tests/mag/mag_encoder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::string;

Bytes noise(std::size_t size, unsigned seed) {
    // std::mt19937 gives the same sequence for a seed on every platform, so a failing noise case
    // can be repeated exactly.
    std::mt19937 random(seed);
    Bytes b(size, '\0');
    for (char& c : b) c = char(random() & 0xff);
    return b;
}

// --- Colour files ------------------------------------------------------------------------

Bytes gs_header(uint16_t palettes, uint8_t bits = 24, uint16_t colors = 16, uint8_t mark = 0x10) {
    // The header is 32 bytes and bytes not set below stay 0. The 16-bit counts go low byte first:
    // 60000 palettes become 0x60, 0xEA.
    Bytes h(32, '\0');
    h.replace(0, 4, "KiSS");
    h[4] = char(mark);
    h[5] = char(bits);
    h[8] = char(colors & 0xff), h[9] = char(colors >> 8);
    h[10] = char(palettes & 0xff), h[11] = char(palettes >> 8);
    return h;
}
// The count claimed in the header and the records really present are separate, so a case can make
// them disagree. A record is 48 bytes, 16 colours of 3 bytes.
Bytes gs_file(uint16_t palettes, std::size_t records) {
    return gs_header(palettes) + Bytes(records * 48, '\x70');
}
// Ends before the zero byte that closes the comment; the cases add that byte themselves or leave
// it out.
Bytes mag_head() {
    return Bytes("MAKI02  ") + "tester comment";
}

kolva::LoadResult loaded(int palettes) {
    return {kolva::LoadOutcome::loaded, palettes};
}
constexpr kolva::LoadResult rejected{kolva::LoadOutcome::rejected};
constexpr kolva::LoadResult not_palettes{kolva::LoadOutcome::not_palettes};

struct ColourCase {
    const char* name;
    Bytes bytes;
    // Of loading the colour file: its palettes go into rows 1 on, the other rows keep theirs.
    kolva::LoadResult result;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name in place of a dump
// of the whole input.
void PrintTo(const ColourCase& c, std::ostream* out) {
    *out << c.name;
}

class DamagedColourFile : public ::testing::TestWithParam<ColourCase> {};

TEST_P(DamagedColourFile, ReadsWholeRecordsOnlyAndLeavesTheRestOfTheBank) {
    const ColourCase& c = GetParam();
    test_support::ScratchDir scratch("damaged");
    machine::Machine machine;
    kolva::App app(machine);
    // A recognisable value in every cell lets the check below notice a write to a row that the
    // load should have left alone.
    constexpr machine::PaletteEntry untouched{9, 9, 9};
    for (int16_t row = 0; row < kolva::bank_rows; ++row)
        for (int16_t column = 0; column < 16; ++column)
            app.palette.write_cell(row, column, untouched);
    const std::string path = scratch.write("colours.kcf", c.bytes);

    // Loading starts at row 1, so row 0 must survive in every case, a successful load included.
    EXPECT_EQ(kolva::load_palette_file(app.palette_io(), 1, path.c_str(), 0, 16), c.result);

    const int read = c.result.palettes;
    for (int16_t row = 0; row < kolva::bank_rows; ++row) {
        // Rows 1 to read belong to the file. With 2 palettes loaded, rows 1 and 2 are skipped and
        // row 0 and those from 3 on are compared; with none, every row is.
        if (row >= 1 && row <= read) continue;
        for (const kolva::BankCell& color : app.palette.bank[row])
            ASSERT_EQ(color, untouched) << "row " << row << " was changed";
    }
}

// Only whole records count. The cut in the third record leaves 2 * 48 + 10 bytes after the header,
// hence 2 palettes; 300 bytes of noise hold 6 records and 12 bytes over; at 256 colours a palette
// takes 768 bytes, so 500 more do not make a second. The old layout is tried one byte either side
// of 512. A file with a known signature but a bad body is expected as rejected, one without as
// not_palettes, and the "xx" keeps the noise from starting with a signature.
INSTANTIATE_TEST_SUITE_P(
    Faults, DamagedColourFile,
    ::testing::Values(
        ColourCase{"empty", "", not_palettes},
        ColourCase{"gs_header_cut", gs_file(16, 16).substr(0, 20), rejected},
        ColourCase{"gs_cut_in_third_record", gs_file(16, 16).substr(0, 32 + 2 * 48 + 10),
                   loaded(2)},
        ColourCase{"gs_over_long", gs_file(16, 16) + noise(65536, 1), loaded(16)},
        ColourCase{"gs_header_claims_more", gs_file(60000, 3), loaded(3)},
        ColourCase{"gs_256_colours_cut", gs_header(2, 24, 256) + Bytes(768 + 500, '\x33'),
                   loaded(1)},
        ColourCase{"gs_wrong_mark", gs_header(16, 24, 16, 0x20) + noise(768, 2), rejected},
        ColourCase{"gs_noise_after_header", gs_header(16, 24, 16) + noise(300, 3), loaded(6)},
        ColourCase{"old_one_byte_short", Bytes(511, '\x11'), not_palettes},
        ColourCase{"old_one_byte_over", Bytes(513, '\x11'), not_palettes},
        ColourCase{"noise", "xx" + noise(4094, 4), not_palettes},
        ColourCase{"mag_without_zero_byte", mag_head() + Bytes(3000, '\x1a'), rejected},
        ColourCase{"mag_header_cut", mag_head() + '\0' + Bytes(20, '\x01'), rejected},
        ColourCase{"mag_palette_cut", mag_head() + '\0' + Bytes(31 + 47, '\x01'), rejected}),
    [](const auto& test) { return std::string(test.param.name); });

// --- Configuration and state files --------------------------------------------------------

const Bytes long_line(10000, 'x');

// Holds only the damage. Each test appends its own good lines, so the configuration and state file
// suites can share the type.
struct SettingsCase {
    const char* name;
    Bytes bytes;
};
void PrintTo(const SettingsCase& c, std::ostream* out) {
    *out << c.name;
}

class DamagedConfigFile : public ::testing::TestWithParam<SettingsCase> {};

// Whatever comes before it, a good line still takes effect.
TEST_P(DamagedConfigFile, LaterLinesStillTakeEffect) {
    test_support::ScratchDir scratch("damaged");
    machine::Machine machine;
    kolva::Settings settings;
    // The leading line break ends whatever the damage left open, so the good keys start on a line
    // of their own.
    const std::string path =
        scratch.write("kolva.cfg", GetParam().bytes + "\nFontColor2 = 1, 2, 3\nWindowColor = 4,5");
    // Damage in the file is not an error for the reader: the status must still be 0.
    EXPECT_EQ(kolva::read_config_file(machine, path.c_str(), settings, false), 0);
    // The file lists red, green, blue, while designated initialisers must follow the member order,
    // in which green comes first. So "1, 2, 3" means red 1, green 2, blue 3.
    EXPECT_EQ(settings.FontColor2, (machine::PaletteEntry{.green = 2, .red = 1, .blue = 3}));
    // The last line has no end and no third value.
    EXPECT_EQ(settings.WindowColor, (machine::PaletteEntry{.green = 5, .red = 4, .blue = 10}));
}

// The over-long key line and the cut line start with real keys. The first one names FontColor2
// too, so the later good line must also win over an earlier value for the same key.
INSTANTIATE_TEST_SUITE_P(
    Faults, DamagedConfigFile,
    ::testing::Values(SettingsCase{"nothing_before", ""}, SettingsCase{"over_long_line", long_line},
                      SettingsCase{"over_long_key_line", "FontColor2 = 9,9,9" + long_line},
                      SettingsCase{"noise", noise(8192, 5)},
                      SettingsCase{"zero_bytes", Bytes(300, '\0')},
                      SettingsCase{"cut_line", "WindowColor2 = 7,"}),
    [](const auto& test) { return std::string(test.param.name); });

class DamagedStateFile : public ::testing::TestWithParam<SettingsCase> {};

// A good line after the damage is taken, and the windows stay inside the screen.
TEST_P(DamagedStateFile, LaterLinesTakeEffectAndWindowsStayOnScreen) {
    test_support::ScratchDir scratch("damaged");
    machine::Machine machine;
    kolva::Options options;
    // read_state_file is given no path, so the scratch folder is passed as the program directory.
    // The copy stops one short of the array's size and leaves its last element alone.
    std::strncpy(options.program_dir.data(), scratch.path().c_str(),
                 options.program_dir.size() - 1);
    // The name has to be the one the reader looks for in the program directory.
    scratch.write("kolvastat", GetParam().bytes + "\nposition 100, 50\nfiles.stat True");
    kolva::Settings settings;
    kolva::read_state_file(machine, options, settings);

    EXPECT_EQ(settings.main_pos, (kolva::ScreenPos{100, 50}));
    EXPECT_EQ(settings.files_stat, 1);
    // A window of width w fits the 640-dot screen for x from 0 to 640 - w, and likewise for y with
    // 400 lines. The bounds hold whether the damage set a position, spoiled it or never named it.
    EXPECT_GE(settings.about_pos.x, 0);
    EXPECT_LE(settings.about_pos.x, 640 - kolva::about_width);
    EXPECT_GE(settings.about_pos.y, 0);
    EXPECT_LE(settings.about_pos.y, 400 - kolva::about_height);
    EXPECT_GE(settings.files_pos.x, 0);
    EXPECT_LE(settings.files_pos.x, 640 - kolva::files_width);
    EXPECT_GE(settings.files_pos.y, 0);
    EXPECT_LE(settings.files_pos.y, 400 - kolva::files_height);
}

// The far_outside case goes past both ends of both axes, and its 70000 does not even fit in 16
// bits.
INSTANTIATE_TEST_SUITE_P(
    Faults, DamagedStateFile,
    ::testing::Values(SettingsCase{"nothing_before", ""}, SettingsCase{"over_long_line", long_line},
                      SettingsCase{"over_long_position_line", "about.position 1, 2" + long_line},
                      SettingsCase{"far_outside",
                                   "about.position -32768, 30000\nfiles.position 70000, -5000\n"},
                      SettingsCase{"noise", noise(8192, 6)},
                      SettingsCase{"zero_bytes", Bytes(300, '\0')},
                      SettingsCase{"cut_line", "files.position 5"}),
    [](const auto& test) { return std::string(test.param.name); });

// --- MAG pictures --------------------------------------------------------------------------

machine::Picture sample_picture() {
    // A small picture away from the origin, so that a lost or swapped position shows up in the
    // comparison.
    machine::Picture p;
    p.x = 16;
    p.y = 8;
    p.width = 48;
    p.height = 12;
    // Runs of five equal pixels, shifted by one colour on each 48-pixel row, mix repeats with
    // changes. Pixel 100 gives 20 + 2 = 22, and the mask keeps that within 16 colours as 6.
    for (int i = 0; i < p.width * p.height; ++i) p.pixels.push_back(uint8_t((i / 5 + i / 48) & 15));
    for (uint8_t i = 0; i < 16; ++i) p.palette[i] = {i, uint8_t(15 - i), uint8_t(i / 2)};
    return p;
}

// EXPECT rather than ASSERT, so one run reports every field that differs.
void expect_same_picture(const machine::Picture& a, const machine::Picture& b) {
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.pixels, b.pixels);
    EXPECT_EQ(a.palette, b.palette);
}

// Builds one good file in memory for each test. The reference is what the decoder makes of the
// undamaged file, so the comparisons show the effect of the damage alone.
struct MagFixture : ::testing::Test {
    MagFixture() {
        const std::vector<uint8_t> encoded = mag_test::encode_mag(sample_picture()).bytes;
        whole.assign(encoded.begin(), encoded.end());
        std::string error;
        EXPECT_TRUE(mag::decode_picture(whole, reference, error)) << error;
    }
    std::vector<uint8_t> whole;
    machine::Picture reference;
};

// A cut file either is refused or, where only unused bytes were cut, gives the same picture.
TEST_F(MagFixture, CutAnywhereIsRefusedOrUnchanged) {
    // Tries every length from 0 to one byte below the full size, so each header field and stream
    // is cut at each of its bytes.
    for (std::size_t size = 0; size < whole.size(); ++size) {
        SCOPED_TRACE("cut to " + std::to_string(size) + " bytes");
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + std::ptrdiff_t(size));
        machine::Picture picture;
        std::string error;
        // Both outcomes are allowed, but a refusal must come with a message and an accepted file
        // must give the full picture.
        if (mag::decode_picture(cut, picture, error))
            expect_same_picture(picture, reference);
        else
            EXPECT_FALSE(error.empty());
    }
}

TEST_F(MagFixture, BytesAfterTheEndAreIgnored) {
    const Bytes junk = noise(4096, 7);
    std::vector<uint8_t> longer = whole;
    longer.insert(longer.end(), junk.begin(), junk.end());
    machine::Picture picture;
    std::string error;
    // ASSERT, because comparing a picture that failed to decode would only add noise to the
    // report.
    ASSERT_TRUE(mag::decode_picture(longer, picture, error)) << error;
    expect_same_picture(picture, reference);
}

// Noise behind a good signature, and noise in place of each stream of a good file.
TEST_F(MagFixture, NoiseGivesARefusalOrAPictureOnTheScreen) {
    std::vector<std::vector<uint8_t>> inputs;
    // Each seed adds two inputs, 32 in all. The noise grows from 64 bytes at seed 0 to 3064 at
    // seed 15.
    for (unsigned seed = 0; seed < 16; ++seed) {
        const Bytes n = noise(64 + 200 * seed, 100 + seed);
        // The first 8 bytes are the signature; keeping them takes the decoder past its first check
        // and into the noise.
        std::vector<uint8_t> input(whole.begin(), whole.begin() + 8);
        input.insert(input.end(), n.begin(), n.end());
        inputs.push_back(input);
        std::vector<uint8_t> damaged = whole;
        // Changes every eleventh byte from a start that moves with the seed: 8, 19, 30 for seed 0,
        // and from 113 for seed 15. The signature stays whole, and the modulo reuses the noise
        // when the file is longer.
        for (std::size_t i = 8 + seed * 7; i < damaged.size(); i += 11)
            damaged[i] ^= uint8_t(n[i % n.size()]);
        inputs.push_back(damaged);
    }
    for (const auto& input : inputs) {
        machine::Picture picture;
        std::string error;
        // A refusal is a good result here; only pictures that the decoder accepts have to meet the
        // limits below.
        if (!mag::decode_picture(input, picture, error)) continue;
        EXPECT_GE(picture.x, 0);
        EXPECT_GE(picture.y, 0);
        EXPECT_LE(picture.x + picture.width, 640);
        EXPECT_LE(picture.y + picture.height, 400);
        // Code that walks the picture by width and height relies on this match to stay inside the
        // pixel vector.
        EXPECT_EQ(picture.pixels.size(), std::size_t(picture.width) * std::size_t(picture.height));
        // Each pixel indexes a palette of 16 entries. ASSERT stops at the first bad one instead of
        // reporting thousands.
        for (uint8_t index : picture.pixels) ASSERT_LT(index, 16);
    }
}

}  // namespace
