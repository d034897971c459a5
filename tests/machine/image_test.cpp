#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "machine/chips/packed.h"
#include "machine/chips/ports.h"
#include "machine/dos/dos_memory.h"
#include "machine/dos/hue98.h"
#include "machine/host/machine.h"
#include "machine/host/state.h"
#include "quiet_machine.h"
#include "scratch_dir.h"

namespace machine {
namespace {

namespace fs = std::filesystem;

using test_support::quiet_config;

std::vector<char> read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write_all(const fs::path& path, const std::vector<char>& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

class ImageTest : public ::testing::Test {
  protected:
    // A machine whose every image field differs from a new one's.
    static void change_everything(Machine& m) {
        for (int p = 0; p < 4; ++p)
            for (int i = 0; i < plane_bytes; i += 97)
                m.state().planes.set_byte(p, i, uint8_t(i + p));
        m.outp(machine::port_grcg_mode, 0xc3);
        m.outp(machine::port_grcg_tile, 0x5a);
        m.outp(machine::port_palette_index, 3);
        m.outp(machine::port_palette_green, 1);
        m.outp(machine::port_palette_red, 2);
        m.outp(machine::port_palette_blue, 3);
        m.outp(machine::port_mode_flip_flop_1, 0x07);
        m.outp(machine::port_mode_flip_flop_2, 0x21);
        m.outp(machine::port_display_page, 1);
        m.outp(machine::port_drawing_page, 1);
        m.outp(machine::port_pic_mask, 0x00);
        m.outp(machine::port_vsync, 0);
        Regs area{0x4200, 0, 0x8000};
        m.int18(area);
        uint16_t resident = m.dos_allocate(2);
        uint8_t* block = m.far_bytes({resident, 0}, 32);
        for (int i = 0; i < 32; ++i) block[i] = uint8_t(0xe0 + i);
        uint8_t* mcb = m.far_bytes({uint16_t(resident - 1), 0}, 16);
        mcb[1] = uint8_t(resident);
        mcb[2] = uint8_t(resident >> 8);

        // The 256-colour screen, its palette and registers, and what the screen shows.
        m.outp(machine::port_mode_flip_flop_2, 0x07);
        m.outp(machine::port_mode_flip_flop_2, 0x21);
        m.outp(machine::port_palette_index, 201);
        m.outp(machine::port_palette_green, 0x81);
        m.outp(machine::port_palette_red, 0x42);
        m.outp(machine::port_palette_blue, 0xff);
        m.memory_write(register_bank_a8, 5);
        m.memory_write(register_bank_b0, 6);
        m.memory_write(register_linear_window, 1);
        for (uint32_t i = 0; i < packed_bytes; i += 89)
            m.memory_write(linear_window + i, uint8_t(i * 3 + 1));
        m.state().screen_shows = shows();
    }
    static ScreenShows shows() {
        return {ScreenShows::Kind::doll,
                "/home/artist/dolls/doll.cnf",
                2,
                {{"doll.kcf", 0, 16}, {"Shoes.KCF", 16, 15}, {"big.kcf", 0, 0}},
                {{"`doll.cnf' line 7: a cel is left out", "the border colour is past 15"}, 3}};
    }
    // The bytes the warnings of shows() take at the image's end, before the checksum.
    static std::size_t warnings_bytes() {
        std::size_t n = 2 + 4;
        for (const std::string& line : shows().warnings.lines) n += 2 + line.size();
        return n;
    }
    test_support::ScratchDir scratch{"image"};
    const fs::path& dir = scratch.root();
};

TEST_F(ImageTest, RoundTripKeepsEveryField) {
    Machine original(quiet_config(512));
    change_everything(original);
    FarPtr program_block = original.farmalloc(100);  // the running program's, not saved
    std::string error;
    fs::path path = dir / "deep" / "folder" / "machine.img";  // the folder is created
    ASSERT_TRUE(original.save_image(path.string(), error)) << error;
    EXPECT_FALSE(program_block.is_null());

    Machine loaded(quiet_config());
    ASSERT_TRUE(loaded.load_image(path.string(), error)) << error;
    const State& a = original.state();
    const State& b = loaded.state();
    EXPECT_TRUE(a.planes == b.planes);
    EXPECT_EQ(a.grcg.mode, b.grcg.mode);
    EXPECT_EQ(a.grcg.tile, b.grcg.tile);
    EXPECT_EQ(a.grcg.tile_turn, b.grcg.tile_turn);
    EXPECT_EQ(a.palette.index, b.palette.index);
    EXPECT_EQ(a.palette.entries, b.palette.entries);
    EXPECT_EQ(a.crt.mode1, b.crt.mode1);
    EXPECT_EQ(a.crt.mode2, b.crt.mode2);
    EXPECT_EQ(a.crt.display_page, b.crt.display_page);
    EXPECT_EQ(a.crt.drawing_page, b.crt.drawing_page);
    EXPECT_EQ(a.crt.display_area, b.crt.display_area);
    EXPECT_EQ(a.crt.vsync_armed, b.crt.vsync_armed);
    EXPECT_EQ(a.pic.mask, b.pic.mask);
    EXPECT_EQ(b.memory.size(), 512u * 1024);  // the image's size, not the new machine's
    EXPECT_EQ(loaded.screen_mode(), ScreenMode::colours256);
    EXPECT_EQ(a.palette.entries256, b.palette.entries256);
    EXPECT_EQ(b.palette.entries256[201], (PaletteEntry256{0x81, 0x42, 0xff}));
    EXPECT_TRUE(a.packed.pixels == b.packed.pixels);
    EXPECT_EQ(b.packed.pixels.bytes()[89 * 5], uint8_t(89 * 5 * 3 + 1));
    EXPECT_EQ(a.packed.bank, b.packed.bank);
    EXPECT_EQ(b.packed.bank[1], 6);
    EXPECT_EQ(a.packed.pixel_form, b.packed.pixel_form);
    EXPECT_EQ(b.packed.linear_on, 1);
    EXPECT_EQ(b.screen_shows, shows());

    // The saved machine and the loaded one differ only in the running programs' blocks.
    original.end_program();
    loaded.end_program();
    EXPECT_EQ(a.memory, b.memory);

    // Saving the loaded machine gives the same file.
    fs::path again = dir / "again.img";
    ASSERT_TRUE(loaded.save_image(again.string(), error)) << error;
    EXPECT_EQ(read_all(path), read_all(again));
}

TEST_F(ImageTest, WriteBackReplacesTheOldImageAndLeavesNoTemporaryFile) {
    Machine m(quiet_config());
    std::string error;
    fs::path path = dir / "machine.img";
    ASSERT_TRUE(m.save_image(path.string(), error));
    m.state().planes.set_byte(0, 0, 1);
    ASSERT_TRUE(m.save_image(path.string(), error));
    Machine loaded(quiet_config());
    ASSERT_TRUE(loaded.load_image(path.string(), error));
    EXPECT_EQ(loaded.state().planes.byte(0, 0), 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(ImageTest, UnwritableFolderIsNamed) {
    Machine m(quiet_config());
    std::string error;
    write_all(dir / "file", {'x'});
    fs::path path = dir / "file" / "machine.img";  // a folder that is a file
    EXPECT_FALSE(m.save_image(path.string(), error));
    EXPECT_NE(error.find(path.string()), std::string::npos) << error;
}

TEST_F(ImageTest, DamagedImagesAreRefusedAndChangeNothing) {
    fs::path good = dir / "good.img";
    std::string error;
    {
        Machine m(quiet_config());
        change_everything(m);
        ASSERT_TRUE(m.save_image(good.string(), error));
    }
    std::vector<char> bytes = read_all(good);
    struct Case {
        const char* name;
        std::vector<char> bytes;
        const char* message;
    };
    auto flipped = [&](std::size_t at) {
        std::vector<char> b = bytes;
        b[at] = char(b[at] ^ 0x10);
        return b;
    };
    auto cut = [&](std::size_t n) { return std::vector<char>(bytes.begin(), bytes.begin() + n); };
    auto longer = bytes;
    longer.push_back(0);
    auto version = bytes;
    version[8] = 5;  // a version to come
    auto version_zero = bytes;
    version_zero[8] = 0;
    // A byte changed and the checksum made right again: the loader must still check the value.
    auto resealed = [&](std::size_t at, uint8_t value) {
        std::vector<char> b = bytes;
        b[at] = char(value);
        uint32_t crc = uint32_t(crc32(
            crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(b.data()), uInt(b.size() - 4)));
        for (int i = 0; i < 4; ++i) b[b.size() - 4 + i] = char(crc >> (8 * i));
        return b;
    };
    const std::size_t grcg_at = 20 + 4 * plane_bytes;  // after the header and the planes
    const std::size_t palette_at = grcg_at + 6;
    const std::size_t memory_at = palette_at + 49 + 141 + 2;  // after palette, CRT and PIC
    // Version 2's fields after the memory: the 256 entries, the registers, the packed screen
    // (its mark, then its bytes) and the record (its kind, its path with its length, its set,
    // its files).
    const std::size_t registers_at = memory_at + 640 * 1024 + 768;
    const std::size_t record_at = registers_at + 4 + 1 + packed_bytes;
    const std::size_t set_at = record_at + 3 + shows().path.size();
    const std::size_t first_file_at = set_at + 4;
    const std::size_t first_place_at = first_file_at + 2 + shows().palette_files[0].name.size();
    // Version 4's warnings: the number of lines, each line with its length, the count of more.
    const std::size_t warnings_at = bytes.size() - 4 - warnings_bytes();
    const Case cases[] = {
        {"empty", {}, "is not a machine image"},
        {"foreign",
         {'\x89', 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13},
         "is not a machine image"},
        {"half the magic", cut(4), "is not a machine image"},
        {"header cut", cut(12), "is truncated"},
        {"planes cut", cut(1000), "is truncated"},
        {"last byte missing", cut(bytes.size() - 1), "is truncated"},
        {"trailing byte", longer, "is damaged"},
        {"plane byte flipped", flipped(100), "is damaged"},
        {"memory byte flipped", flipped(bytes.size() - 100), "is damaged"},
        {"checksum flipped", flipped(bytes.size() - 2), "is damaged"},
        {"other version", version, "has version 5"},
        {"version before the first", version_zero, "has version 0"},
        {"size flipped", flipped(16), "is damaged"},
        {"tile turn past the last tile", resealed(grcg_at + 5, 4), "bad register values"},
        {"palette level past 15", resealed(palette_at + 1 + 3 * 7 + 1, 16), "bad register values"},
        {"first control block not M or Z", resealed(memory_at + 0x1000, 'X'),
         "broken memory chain"},
        {"chain running past the memory", resealed(memory_at + 0x1004, 0xff),
         "broken memory chain"},
        {"bank past 15", resealed(registers_at + 1, 16), "bad register values"},
        {"pixel form past 1", resealed(registers_at + 2, 2), "bad register values"},
        {"linear window past 1", resealed(registers_at + 3, 0x81), "bad register values"},
        {"packed screen's mark past 1", resealed(registers_at + 4, 2), "bad mark"},
        {"packed screen marked blank", resealed(registers_at + 4, 0), "is damaged"},
        {"screen of an unknown kind", resealed(record_at, 4), "bad record"},
        {"path not absolute", resealed(record_at + 3, 'h'), "bad record"},
        {"path with a zero byte", resealed(record_at + 5, 0), "bad record"},
        {"path longer than its bound", resealed(record_at + 2, 0x20), "bad record"},
        {"path running past the end", resealed(record_at + 2, 0x0f), "is truncated"},
        {"set past 9", resealed(set_at, 10), "bad record"},
        {"set below -1", resealed(set_at + 1, 0x80), "bad record"},
        {"more palette files than the bound", resealed(set_at + 3, 0x40), "bad record"},
        {"name longer than its bound", resealed(first_file_at + 1, 1), "bad record"},
        {"place past the 256 entries", resealed(first_place_at + 1, 1), "bad record"},
        {"more warning lines than the bound", resealed(warnings_at, 33), "bad record"},
        {"warning longer than its bound", resealed(warnings_at + 3, 0x10), "bad record"},
        {"warning with a zero byte", resealed(warnings_at + 4, 0), "bad record"},
        {"warning running past the end", resealed(warnings_at + 2, 0xff), "is truncated"},
        {"warnings cut", cut(warnings_at + 3), "is truncated"},
        {"record cut", cut(record_at + 10), "is truncated"},
        {"packed screen cut", cut(registers_at + 1000), "is truncated"},
    };
    for (const Case& c : cases) {
        fs::path path = dir / "bad.img";
        write_all(path, c.bytes);
        Machine m(quiet_config());
        MemoryBytes memory_before = m.state().memory;
        m.state().planes.set_byte(2, 5, 0x77);
        EXPECT_FALSE(m.load_image(path.string(), error)) << c.name;
        EXPECT_NE(error.find(path.string()), std::string::npos) << c.name << ": " << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(m.state().planes.byte(2, 5), 0x77) << c.name;
        EXPECT_EQ(m.state().memory, memory_before) << c.name;
    }
    // Resealing alone is accepted, so the cases above fail on their values.
    write_all(dir / "resealed.img", resealed(100, 0x5a));
    Machine m(quiet_config());
    EXPECT_TRUE(m.load_image((dir / "resealed.img").string(), error)) << error;
    EXPECT_EQ(m.state().planes.byte(0, 100 - 20), 0x5a);
}

// An image of the first version, as the machine wrote it before the 256-colour screen: the
// header, the planes, the GRCG, the 16-colour palette, the CRT, the PIC and the memory.
std::vector<char> version1_image(const Planes& planes, MemoryBytes& memory) {
    std::vector<char> b{'P', 'C', '9', '8', 'I', 'M', 'G', '\x1a'};
    auto word = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(char(v >> (8 * i)));
    };
    word(1);
    word(plane_bytes);
    word(uint32_t(memory.size()));
    for (int p = 0; p < 4; ++p)
        for (int i = 0; i < plane_bytes; ++i) b.push_back(char(planes.byte(p, uint32_t(i))));
    const uint8_t grcg[6] = {0x80, 1, 2, 3, 4, 0};
    b.insert(b.end(), std::begin(grcg), std::end(grcg));
    b.push_back(7);  // the palette's entry number, then 16 entries
    for (int i = 0; i < 16; ++i)
        for (int level = 0; level < 3; ++level) b.push_back(char((i + level) & 15));
    std::array<uint8_t, 8> mode1{};
    std::array<uint8_t, 128> mode2{};
    mode2[3] = 1;   // the extended modes allowed to change...
    mode2[16] = 1;  // ...and the flag the 256-colour screen took later
    b.insert(b.end(), mode1.begin(), mode1.end());
    b.insert(b.end(), mode2.begin(), mode2.end());
    for (uint8_t crt : {0, 1, 1, 0xc0, 0}) b.push_back(char(crt));  // pages, shown, area, vsync
    b.push_back(0x04);  // the PIC's mask and interrupt in service
    b.push_back(0);
    b.insert(b.end(), memory.begin(), memory.end());
    const uint32_t crc = uint32_t(
        crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(b.data()), uInt(b.size())));
    word(crc);
    return b;
}

// An image of version 3, before the warnings: today's image without them. It loads with the
// record it holds and no warnings.
TEST_F(ImageTest, AVersion3ImageLoadsWithoutWarnings) {
    std::string error;
    const fs::path path = dir / "version3.img";
    {
        Machine m(quiet_config());
        change_everything(m);
        ASSERT_TRUE(m.save_image(path.string(), error)) << error;
    }
    std::vector<char> b = read_all(path);
    b.erase(b.end() - 4 - std::ptrdiff_t(warnings_bytes()), b.end());
    b[8] = 3;
    const uint32_t crc = uint32_t(
        crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(b.data()), uInt(b.size())));
    for (int i = 0; i < 4; ++i) b.push_back(char(crc >> (8 * i)));
    write_all(path, b);
    Machine loaded(quiet_config());
    ASSERT_TRUE(loaded.load_image(path.string(), error)) << error;
    ScreenShows without = shows();
    without.warnings = {};
    EXPECT_EQ(loaded.state().screen_shows, without);
}

TEST_F(ImageTest, AVersion1ImageBootsAsA16ColourMachine) {
    Planes planes;
    for (int p = 0; p < 4; ++p)
        for (uint32_t i = 0; i < uint32_t(plane_bytes); i += 31)
            planes.set_byte(p, i, uint8_t(i + p));
    MemoryBytes memory = DosMemory::fresh(320);
    const fs::path path = dir / "old.img";
    write_all(path, version1_image(planes, memory));

    Machine m(quiet_config());
    m.outp(port_mode_flip_flop_2, 0x07);
    m.outp(port_mode_flip_flop_2, 0x21);
    m.state().screen_shows = shows();
    std::string error;
    ASSERT_TRUE(m.load_image(path.string(), error)) << error;
    EXPECT_EQ(m.screen_mode(), ScreenMode::colours16);
    const State& s = std::as_const(m).state();
    EXPECT_TRUE(s.planes == planes);
    EXPECT_EQ(s.grcg.mode, 0x80);
    EXPECT_EQ(s.grcg.tile, (std::array<uint8_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(s.palette.index, 7);
    EXPECT_EQ(s.palette.entries[15], (PaletteEntry{15, 0, 1}));
    EXPECT_EQ(s.palette.entries256, Palette().entries256) << "a new machine's 256 entries";
    EXPECT_EQ(s.crt.mode2[3], 1);
    EXPECT_EQ(s.crt.display_area, 0xc0);
    EXPECT_EQ(s.memory.size(), 320u * 1024);
    EXPECT_TRUE(s.packed.pixels == PackedPixels{});
    EXPECT_EQ(s.packed.bank, (std::array<uint8_t, 2>{}));
    EXPECT_EQ(s.screen_shows, ScreenShows{}) << "nothing known of what the screen shows";

    // The old flag does not come back: only a new 21h selects 256 colours.
    m.outp(port_mode_flip_flop_2, 0x21);
    EXPECT_EQ(m.screen_mode(), ScreenMode::colours256);

    // Written back, it is an image of today's version.
    const fs::path again = dir / "again.img";
    ASSERT_TRUE(m.save_image(again.string(), error)) << error;
    EXPECT_EQ(read_all(again)[8], 4);
    Machine reloaded(quiet_config());
    ASSERT_TRUE(reloaded.load_image(again.string(), error)) << error;
    EXPECT_EQ(reloaded.screen_mode(), ScreenMode::colours256);

    // A damaged old image is refused as any other.
    std::vector<char> damaged = version1_image(planes, memory);
    damaged[100] = char(damaged[100] ^ 1);
    write_all(path, damaged);
    EXPECT_FALSE(m.load_image(path.string(), error));
    EXPECT_NE(error.find("checksum"), std::string::npos) << error;
}

// A packed screen never drawn takes no room: the image holds its mark alone, and a machine that
// loads it has a blank packed screen whatever it showed before.
TEST_F(ImageTest, ABlankPackedScreenIsAMarkAlone) {
    std::string error;
    const fs::path blank = dir / "blank.img";
    ASSERT_TRUE(Machine(quiet_config(512)).save_image(blank.string(), error)) << error;
    // The fields of version 1, the 256 entries, the registers, the mark, the record of an
    // unknown screen (kind, path length, set, palette files), the places of the programs whose
    // blocks it holds, no warnings (their lines and the count of more) and the checksum.
    const std::size_t version1 = 20 + 4 * plane_bytes + 6 + 49 + 141 + 2 + 512 * 1024;
    EXPECT_EQ(fs::file_size(blank),
              version1 + 768 + 4 + 1 + (1 + 2 + 2 + 2) + HeldPrograms::most * 10 + (2 + 4) + 4);

    Machine m(quiet_config());
    m.outp(port_mode_flip_flop_2, 0x07);
    m.outp(port_mode_flip_flop_2, 0x21);
    m.memory_write(register_linear_window, 1);
    m.memory_write(linear_window + 1000, 9);
    ASSERT_TRUE(m.load_image(blank.string(), error)) << error;
    EXPECT_TRUE(std::as_const(m).state().packed.pixels == PackedPixels{});
    EXPECT_EQ(m.screen_mode(), ScreenMode::colours16);
}

// A record the image cannot keep is written as an unknown screen, and the machine stays bootable.
TEST_F(ImageTest, ARecordTheImageCannotKeepIsWrittenAsUnknown) {
    const ScreenShows sound = shows();
    auto with = [&](auto change) {
        ScreenShows shows = sound;
        change(shows);
        return shows;
    };
    const ScreenShows unsound[] = {
        with([](ScreenShows& r) { r.path = "doll.cnf"; }),
        with([](ScreenShows& r) { r.path.assign(ScreenShows::path_limit + 1, '/'); }),
        with([](ScreenShows& r) { r.set = 10; }),
        with([](ScreenShows& r) { r.palette_files[1].count = 241; }),
        with([](ScreenShows& r) { r.palette_files[0].name.assign(256, 'a'); }),
        with([](ScreenShows& r) { r.palette_files.resize(ScreenShows::palette_files_limit + 1); }),
        with([](ScreenShows& r) { r.kind = ScreenShows::Kind::unknown; }),
        with([](ScreenShows& r) { r.kind = ScreenShows::Kind(4); }),
        with([](ScreenShows& r) { r.warnings.lines.resize(ScreenWarnings::lines_limit + 1); }),
        with([](ScreenShows& r) { r.warnings.lines[0].assign(1025, 'w'); }),
        with([](ScreenShows& r) { r.warnings.lines[1] += '\0'; }),
        with([](ScreenShows& r) {
            r = ScreenShows{};
            r.warnings.more = 1;
        }),
    };
    std::string error;
    for (const ScreenShows& shows : unsound) {
        EXPECT_FALSE(shows.sound());
        Machine m(quiet_config());
        m.state().screen_shows = shows;
        const fs::path path = dir / "unsound.img";
        ASSERT_TRUE(m.save_image(path.string(), error)) << error;
        Machine loaded(quiet_config());
        ASSERT_TRUE(loaded.load_image(path.string(), error)) << error;
        EXPECT_EQ(loaded.state().screen_shows, ScreenShows{});
    }
    // At its bounds it is kept.
    ScreenShows largest = sound;
    largest.path = "/" + std::string(ScreenShows::path_limit - 1, 'p');
    largest.set = 9;
    largest.palette_files.assign(ScreenShows::palette_files_limit,
                                 {std::string(ScreenShows::name_limit, 'n'), 255, 1});
    largest.warnings = {std::vector<std::string>(ScreenWarnings::lines_limit,
                                                 std::string(ScreenWarnings::line_limit, 'w')),
                        0xffffffff};
    ASSERT_TRUE(largest.sound());
    Machine m(quiet_config());
    m.state().screen_shows = largest;
    ASSERT_TRUE(m.save_image((dir / "largest.img").string(), error)) << error;
    Machine loaded(quiet_config());
    ASSERT_TRUE(loaded.load_image((dir / "largest.img").string(), error)) << error;
    EXPECT_EQ(loaded.state().screen_shows, largest);
}

TEST_F(ImageTest, MissingImageIsNamed) {
    Machine m(quiet_config());
    std::string error;
    EXPECT_FALSE(m.load_image((dir / "none.img").string(), error));
    EXPECT_NE(error.find("none.img"), std::string::npos);
    fs::create_directories(dir / "folder.img");
    EXPECT_FALSE(m.load_image((dir / "folder.img").string(), error));
    EXPECT_NE(error.find("folder.img"), std::string::npos);
}

TEST_F(ImageTest, SnapshotIsTheScreenThroughThePalette) {
    Machine m(quiet_config());
    m.state().planes.set_byte(3, 0, 0xff);  // pixels 0..7 of row 0 are index 8
    m.outp(machine::port_palette_index, 8);
    m.outp(machine::port_palette_green, 15);
    m.outp(machine::port_palette_red, 1);
    m.outp(machine::port_palette_blue, 2);
    std::string error;
    fs::path path = dir / "snap.png";
    ASSERT_TRUE(m.write_snapshot(path.string(), error)) << error;
    std::vector<char> png = read_all(path);
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(std::string(png.data() + 1, 3), "PNG");
    EXPECT_EQ(std::string(png.data() + 12, 4), "IHDR");
    auto be32 = [&](std::size_t at) {
        return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
               uint32_t(uint8_t(png[at + 2])) << 8 | uint8_t(png[at + 3]);
    };
    EXPECT_EQ(be32(16), 640u);
    EXPECT_EQ(be32(20), 400u);
    EXPECT_EQ(png[24], 8);  // bit depth
    EXPECT_EQ(png[25], 2);  // RGB

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.string().c_str()));
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    EXPECT_EQ((std::vector<uint8_t>(rgb.begin() + 7 * 3, rgb.begin() + 9 * 3)),
              (std::vector<uint8_t>{17, 255, 34, 0, 0, 0}));  // pixel 7 is index 8, pixel 8 is 0

    EXPECT_FALSE(m.write_snapshot((dir / "no" / "such" / "x.png").string(), error));
    EXPECT_NE(error.find("x.png"), std::string::npos);
}

// The blocks an image keeps for a parent that ran a child, and whose they are.
class HeldBlocksTest : public ImageTest {
  protected:
    static constexpr uint16_t held_paragraphs = 0x400;  // 16 KB
    // An image whose memory holds a block of a parent `kolva` beside the palette driver's,
    // both named in its record of held programs.
    fs::path image_with_held_blocks() {
        Machine m(quiet_config());
        std::string error;
        EXPECT_TRUE(install_driver_block(m)) << "no driver";
        DosMemory memory(m.state().memory);
        parent = memory.allocate(held_paragraphs, 0);
        memory.set_word(uint32_t(parent - 1) * 16 + 1, parent);  // a program's own block
        m.state().held.psp[0] = parent;
        std::copy_n("kolva", 5, m.state().held.name[0].begin());
        m.state().held.psp[1] = driver;  // a damaged record never frees the driver
        const fs::path path = dir / "held.img";
        EXPECT_TRUE(m.save_image(path.string(), error)) << error;
        return path;
    }
    // A block of its own holding the driver's signature.
    bool install_driver_block(Machine& m) {
        DosMemory memory(m.state().memory);
        driver = memory.allocate(4, 0);
        memory.set_word(uint32_t(driver - 1) * 16 + 1, driver);
        uint8_t* bytes = m.far_bytes({driver, 0}, 64);
        if (!bytes) return false;
        std::copy(hue98_signature.begin(), hue98_signature.end(), bytes);
        return true;
    }
    static bool owns_a_block(Machine& m, uint16_t owner) {
        for (const MemoryBlock& block : DosMemory(m.state().memory).chain())
            if (block.owner == owner) return true;
        return false;
    }
    uint16_t parent = 0;
    uint16_t driver = 0;
};

TEST_F(HeldBlocksTest, AProgramThatFindsNoHolderFreesThemAndSaysSo) {
    const fs::path path = image_with_held_blocks();
    std::string error;
    {
        Machine kept(quiet_config());  // under a parent's grant: the parent is alive
        ASSERT_TRUE(kept.load_image(path.string(), error)) << error;
        EXPECT_TRUE(owns_a_block(kept, parent));
        EXPECT_EQ(kept.state().held.count(), 2u);
    }
    Config config = quiet_config();
    config.frees_held_blocks = true;
    Machine freeing(config);
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(freeing.load_image(path.string(), error)) << error;
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(owns_a_block(freeing, parent));
    EXPECT_TRUE(owns_a_block(freeing, driver));
    EXPECT_EQ(freeing.state().held, HeldPrograms{});
    EXPECT_EQ(said,
              "machine: freed the 16 KB of DOS memory that kolva kept while running another "
              "program and did not give back\n");
}

TEST_F(HeldBlocksTest, AnImageOfAnEarlierVersionHoldsNone) {
    std::vector<char> bytes = read_all(image_with_held_blocks());
    // Version 2 ends before the record: the record, the warnings of version 4 (none: their
    // count and the count of more) and the checksum go, the checksum comes back.
    constexpr std::size_t record_bytes = HeldPrograms::most * 10;
    bytes.resize(bytes.size() - 4 - (2 + 4) - record_bytes);
    bytes[8] = 2;
    const uint32_t crc = uint32_t(crc32(
        crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
    for (int i = 0; i < 4; ++i) bytes.push_back(char(crc >> (8 * i)));
    write_all(dir / "earlier.img", bytes);
    Config config = quiet_config();
    config.frees_held_blocks = true;
    Machine m(config);
    std::string error;
    ASSERT_TRUE(m.load_image((dir / "earlier.img").string(), error)) << error;
    EXPECT_EQ(m.state().held, HeldPrograms{});
    EXPECT_TRUE(owns_a_block(m, parent));  // no record: nothing is known to be held
}

}  // namespace
}  // namespace machine
