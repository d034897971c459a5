/*
 * Builds palette files of several kinds in a scratch folder and checks what
 * tools::read_file_palette makes of them. The builders return raw bytes whose first colour set is
 * the palette from wanted() and whose later sets are flat grey, so a reader that picks the wrong
 * set is noticed. The parameterised test writes one file per case, reads it back, and compares
 * either the whole palette or part of the error message. Two further tests alter single bytes of
 * an accepted file to check which entries are reported as present.
 */
#include "tools/file_palette.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "scratch_dir.h"
#include "tests/mag/mag_encoder.h"
#include "tests/tools/png_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Sixteen entries that all differ, so a shifted or repeated entry shows in the comparison. Entry 5
// is {5, 10, 3}, since 5 * 7 = 35 and 35 % 16 = 3. The first two levels always add up to 15 and so
// are never equal, which makes a swap of those two channels visible as well.
machine::Palette16 wanted() {
    machine::Palette16 p;
    for (int i = 0; i < 16; ++i) p[i] = {uint8_t(i), uint8_t(15 - i), uint8_t((i * 7) % 16)};
    return p;
}

// The first set as an old-format record (red << 4 | blue, green), then `more` grey sets.
Bytes old_format(int sets) {
    Bytes b;
    for (int s = 0; s < sets; ++s)
        for (int i = 0; i < 16; ++i) {
            const machine::PaletteEntry e = s == 0 ? wanted()[i] : machine::PaletteEntry{3, 3, 3};
            // Two bytes an entry, so a set takes 32 bytes: a red of 10 and a blue of 3 pack into
            // 0xa3, and the green follows in a byte of its own.
            b.push_back(uint8_t(e.red << 4 | e.blue));
            b.push_back(e.green);
        }
    return b;
}

Bytes kissgs(uint8_t mark, uint8_t bits) {
    // The header takes 32 bytes and the colours follow directly. Whatever is not set below stays
    // zero.
    Bytes b(32, 0);
    // Byte 8 is the number of colours in a set and has to agree with the sixteen entries pushed
    // for each set below. The cases pass 0x10 as the mark for a palette file and 0x20 for one that
    // must be refused.
    b[0] = 'K', b[1] = 'i', b[2] = 'S', b[3] = 'S', b[4] = mark, b[5] = bits, b[8] = 16, b[10] = 2;
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < 16; ++i) {
            const machine::PaletteEntry e = s == 0 ? wanted()[i] : machine::PaletteEntry{1, 1, 1};
            if (bits == 24) {
                // Multiplying by 17 spreads a 4-bit level over the full 8 bits: 15 becomes 255 and
                // 7 becomes 119. The reader has to return the 4-bit level again.
                for (uint8_t level : {e.red, e.green, e.blue}) b.push_back(uint8_t(level * 17));
            } else {
                b.push_back(uint8_t(e.red << 4 | e.blue));
                b.push_back(e.green);
            }
        }
    return b;
}

// One file and the outcome expected of it. The name serves both as the file name and as the test's
// suffix, so it must be unique and made of letters, digits and underscores. The message part is
// looked at only when the file is to be refused.
struct FileCase {
    const char* name;
    std::function<void(const std::string&)> write;
    bool accepted;
    const char* message_part;
};

void write_bytes(const std::string& path, const Bytes& bytes) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the reader opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class FilePalette : public ::testing::TestWithParam<FileCase> {};

TEST_P(FilePalette, TakesTheFirstSetOrThePicturesPalette) {
    test_support::ScratchDir scratch{"file_palette"};
    const std::string path = scratch.path(GetParam().name);
    GetParam().write(path);
    tools::FilePalette palette;
    std::string error;
    const bool ok = tools::read_file_palette(path, palette, error);
    // Fatal on purpose: with an unexpected result neither the message nor the palette below would
    // mean anything.
    ASSERT_EQ(ok, GetParam().accepted) << error;
    if (!ok) {
        EXPECT_NE(error.find(GetParam().message_part), std::string::npos) << error;
        return;
    }
    EXPECT_EQ(palette.levels, wanted());
    for (bool present : palette.present) EXPECT_TRUE(present);
}

// An old-format file has no header, so these cases turn on its length. Sets of 32 bytes give 320
// for ten and 512 for sixteen, both accepted, while seventeen sets, 544 bytes, are refused. The
// lengths 330 and 400 are no multiple of 32 and are refused too. The missing case writes nothing,
// so its path does not exist.
INSTANTIATE_TEST_SUITE_P(
    Files, FilePalette,
    ::testing::Values(
        FileCase{"old_320", [](const std::string& p) { write_bytes(p, old_format(10)); }, true, ""},
        FileCase{"old_512", [](const std::string& p) { write_bytes(p, old_format(16)); }, true, ""},
        FileCase{"old_one_set", [](const std::string& p) { write_bytes(p, old_format(1)); }, true,
                 ""},
        FileCase{"old_three_sets", [](const std::string& p) { write_bytes(p, old_format(3)); },
                 true, ""},
        FileCase{"old_544_bytes", [](const std::string& p) { write_bytes(p, old_format(17)); },
                 false, "neither a KCF"},
        FileCase{"old_330_bytes", [](const std::string& p) { write_bytes(p, Bytes(330, 0x11)); },
                 false, "neither a KCF"},
        FileCase{"kissgs_24", [](const std::string& p) { write_bytes(p, kissgs(0x10, 24)); }, true,
                 ""},
        FileCase{"kissgs_12", [](const std::string& p) { write_bytes(p, kissgs(0x10, 12)); }, true,
                 ""},
        FileCase{"mag",
                 [](const std::string& p) {
                     tools::Picture picture;
                     picture.width = 8;
                     picture.height = 1;
                     // Every pixel is colour 0, yet all sixteen entries are expected back: the
                     // palette comes from the file's table, not from the colours in use.
                     picture.pixels.assign(8, 0);
                     picture.palette = wanted();
                     write_bytes(p, mag_test::encode_mag(picture).bytes);
                 },
                 true, ""},
        FileCase{"png",
                 [](const std::string& p) {
                     std::vector<tools_test::Rgb8> plte;
                     for (const auto& e : wanted())
                         plte.push_back(
                             {uint8_t(e.red * 17), uint8_t(e.green * 17), uint8_t(e.blue * 17)});
                     tools_test::write_indexed_png(
                         p, 16, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, plte, 4);
                 },
                 true, ""},
        FileCase{"cel_file", [](const std::string& p) { write_bytes(p, kissgs(0x20, 24)); }, false,
                 "without a palette set"},
        FileCase{"old_400_bytes", [](const std::string& p) { write_bytes(p, Bytes(400, 0x11)); },
                 false, "neither a KCF"},
        FileCase{"missing", [](const std::string&) {}, false, "cannot be opened"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(FilePaletteEmpty, EntriesMarkedEmptyAreNotPresent) {
    Bytes b = old_format(10);
    b[2 * 5 + 1] = 0x80;  // entry 5 of the first set: the empty mark in its green byte
    test_support::ScratchDir scratch{"file_palette"};
    const std::string path = scratch.path("empty_entry.kcf");
    write_bytes(path, b);
    tools::FilePalette palette;
    std::string error;
    ASSERT_TRUE(tools::read_file_palette(path, palette, error)) << error;
    for (int i = 0; i < 16; ++i) EXPECT_EQ(palette.present[i], i != 5) << i;
}

TEST(FilePaletteEmpty, EntriesPastASetOfFewerColoursAreNotPresent) {
    Bytes b = kissgs(0x10, 24);
    // Six entries of three bytes end the first record at byte 50. The bytes that were entries 6 to
    // 15 are still in the file, so a reader that ignored the count would report them as present.
    b[8] = 6;  // six colours a palette: the first record ends after entry 5
    test_support::ScratchDir scratch{"file_palette"};
    const std::string path = scratch.path("six_colours.kcf");
    write_bytes(path, b);
    tools::FilePalette palette;
    std::string error;
    ASSERT_TRUE(tools::read_file_palette(path, palette, error)) << error;
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(palette.present[i], i < 6) << i;
        if (i < 6) {
            EXPECT_EQ(palette.levels[i], wanted()[i]) << i;
        }
    }
}

}  // namespace
