// The one description of a KCF file: telling files apart by their first bytes, the records
// they hold and what is left over, and the palettes a headerless file holds.
#include "kcf/shape.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "byte_file.h"
#include "kcf/entry.h"

namespace {

using kcf::FileKind;
using kcf::KcfFormat;
using namespace kcf_test;

// Zero-fills `start` up to `size` bytes, so a case sets only the bytes it is about and the length
// it needs. `resize` would also cut, so `size` must not be below the length of `start`.
Bytes head(const std::string& start, std::size_t size) {
    Bytes bytes(start.begin(), start.end());
    bytes.resize(size, 0);
    return bytes;
}

// A header of a palette file (mark 0x10) of 24 bits, 16 colours and 3 palettes.
Bytes kiss_header(uint8_t mark = 0x10) {
    // `head` leaves the rest zero, so the high bytes of the two 16-bit counts, at offsets 9 and
    // 11, are 0 and the low bytes set here are the whole values.
    Bytes bytes = head("KiSS", 32);
    bytes[4] = mark;
    bytes[5] = 24;
    bytes[8] = 16;
    bytes[10] = 3;
    return bytes;
}

// The magic outranks the size: 320 bytes starting with it would also divide into ten palettes, yet
// they stay kissgs. Without the magic, only the length and the limit decide.
TEST(Identify, ByMagicThenByWholePalettes) {
    struct Case {
        const char* name;
        Bytes bytes;
        uint16_t limit;
        FileKind kind;
        std::optional<KcfFormat> format;
    };
    const KcfFormat header_format{.kissgs = true, .bits = 24, .colors = 16, .palettes = 3};
    // A headerless file states nothing about itself, so its depth and colour count are fixed: 16
    // colours of 2 bytes make 32 bytes a palette, and 320 bytes give 10.
    auto old = [](uint16_t palettes) {
        return KcfFormat{.kissgs = false, .bits = 12, .colors = 16, .palettes = palettes};
    };
    // Sizes sit on either side of each rule: 31 bytes are short of a palette, 330 are ten palettes
    // and 10 bytes over, and 544 are 17 palettes, refused at limit 16 but taken at 0xffff.
    const Case cases[] = {
        {"magic alone", head("KiSS", 4), 16, FileKind::kissgs, std::nullopt},
        {"header cut short", head("KiSS\x10", 31), 16, FileKind::kissgs, std::nullopt},
        {"whole header", kiss_header(), 16, FileKind::kissgs, header_format},
        {"header not a palette file's", kiss_header(0x20), 16, FileKind::kissgs, std::nullopt},
        {"magic of 320 bytes", head("KiSS", 320), 16, FileKind::kissgs, std::nullopt},
        {"magic not whole", head("KiS", 3), 16, FileKind::not_kcf, std::nullopt},
        {"other case", head("kiss", 32), 16, FileKind::headerless, old(1)},
        {"empty", {}, 16, FileKind::not_kcf, std::nullopt},
        {"one palette", head("", 32), 16, FileKind::headerless, old(1)},
        {"ten palettes", head("xxxx", 320), 16, FileKind::headerless, old(10)},
        {"sixteen palettes", head("xxxx", 512), 16, FileKind::headerless, old(16)},
        {"past the limit", head("xxxx", 544), 16, FileKind::not_kcf, std::nullopt},
        {"past a smaller limit", head("xxxx", 352), 10, FileKind::not_kcf, std::nullopt},
        {"within a larger limit", head("xxxx", 544), 0xffff, FileKind::headerless, old(17)},
        {"short of a palette", head("xxxx", 31), 16, FileKind::not_kcf, std::nullopt},
        {"a tail", head("xxxx", 330), 16, FileKind::not_kcf, std::nullopt},
        {"no headerless file at limit 0", head("xxxx", 32), 0, FileKind::not_kcf, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kcf::identify(c.bytes, c.limit), c.kind) << c.name;
        const kcf::Shape shape = kcf::describe(c.bytes, c.limit);
        // A reader that takes tails sees the same layout; only whole palettes make the kind.
        if (c.kind != FileKind::not_kcf) {
            // Rows of kind not_kcf are left out because `describe` is looser than `identify`: for
            // 352 bytes at limit 10 it reports ten headerless records and 32 bytes left over,
            // where `identify` refuses the file.
            EXPECT_EQ(shape.format, c.format) << c.name;
        }
    }
}

TEST(Describe, RecordsWhatIsLeftOverAndSoundness) {
    struct Case {
        const char* name;
        Bytes bytes;
        uint16_t limit;
        FileKind kind;
        uint32_t records;
        std::size_t left_over;
        bool sound;
    };
    // `body` counts the bytes after the 32-byte header, not the whole file. The local `head` hides
    // the function of that name inside this lambda.
    auto kiss = [](uint8_t bits, uint16_t colors, uint16_t palettes, std::size_t body,
                   uint8_t mark = 0x10) {
        const Bytes head = header(mark, bits, colors, palettes);
        Bytes bytes(head.size() + body, 0);
        std::copy(head.begin(), head.end(), bytes.begin());
        return bytes;
    };
    // A record is colours times entry size: 16 of 24 bits take 48 bytes, so a body of 100 holds 2
    // records and leaves 4. Records stop at the header's count: 160 bytes of 32-byte records
    // counted as 2 leave 96. With no colours the record size is zero, and the whole body is left
    // over. Tails and missing records do not make a shape unsound; a bad depth, no colours, a
    // wrong mark or a cut header do.
    const Case cases[] = {
        {"header counts three, holds three", kiss(24, 16, 3, 144), 16, FileKind::kissgs, 3, 0,
         true},
        {"part of a fourth", kiss(24, 16, 3, 150), 16, FileKind::kissgs, 3, 6, true},
        {"cut short", kiss(24, 16, 3, 100), 16, FileKind::kissgs, 2, 4, true},
        {"more records than counted", kiss(12, 16, 2, 160), 16, FileKind::kissgs, 2, 96, true},
        {"256 colours of 12 bits", kiss(12, 256, 1, 512), 16, FileKind::kissgs, 1, 0, true},
        {"eight bits", kiss(8, 16, 4, 64), 16, FileKind::kissgs, 4, 0, false},
        {"no colours", kiss(24, 0, 4, 10), 16, FileKind::kissgs, 0, 10, false},
        {"no palettes counted", kiss(24, 16, 0, 48), 16, FileKind::kissgs, 0, 48, true},
        {"header cut short", head("KiSS\x10", 20), 16, FileKind::kissgs, 0, 0, false},
        {"not a palette file's", kiss(24, 16, 3, 144, 0x20), 16, FileKind::kissgs, 0, 144, false},
        {"headerless with a tail", head("", 70), 0xffff, FileKind::headerless, 2, 6, true},
        {"headerless past the limit", head("", 352), 10, FileKind::headerless, 10, 32, true},
        {"shorter than a palette", head("", 31), 16, FileKind::not_kcf, 0, 31, false},
    };
    for (const Case& c : cases) {
        const kcf::Shape shape = kcf::describe(c.bytes, c.limit);
        EXPECT_EQ(shape.kind, c.kind) << c.name;
        EXPECT_EQ(shape.records, c.records) << c.name;
        EXPECT_EQ(shape.left_over, c.left_over) << c.name;
        EXPECT_EQ(shape.sound(), c.sound) << c.name;
        // The header size goes by the kind, not by the bytes present: the file cut at 20 bytes
        // still reports 32.
        EXPECT_EQ(shape.header_bytes(), c.kind == FileKind::kissgs ? 32u : 0u) << c.name;
    }
}

TEST(HeaderlessPalettes, WholePalettesUpToTheLimit) {
    struct Case {
        uint16_t limit;
        // No value stands for an input of unknown length, and the answer is then the limit itself.
        std::optional<std::size_t> size;
        uint16_t palettes;
    };
    // The cap must come before narrowing to 16 bits: 1 << 22 bytes hold 131072 palettes, which
    // would wrap to 0 instead of giving 0xffff.
    const Case cases[] = {
        {16, 0, 0},
        {16, 31, 0},
        {16, 32, 1},
        {16, 63, 1},
        {16, 512, 16},
        {16, 1024, 16},
        {10, 320, 10},
        {10, 352, 10},
        {10, 319, 9},
        {0xffff, 1u << 20, 32768},
        {0xffff, std::size_t(1) << 22, 0xffff},
        {10, std::nullopt, 10},
        {16, std::nullopt, 16},
        {0, 512, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kcf::headerless_palettes(c.limit, c.size), c.palettes)
            << c.limit << " " << (c.size ? std::to_string(*c.size) : "a stream");
    }
}

// The one reading of an entry's bytes: the editor's colours and the filter's both come from it.
// The stored entry keeps a 12-bit green byte whole; its marks are the file's, never a level.
TEST(Entry, TwelveBitKeepsTheGreenByteWholeOthersTakeHighNibbles) {
    // The first byte packs two levels, 0xa and 0x5; the second holds green in its low nibble, 3,
    // with the marks above it. `PaletteEntry` puts green first, while `StoredEntry` keeps the
    // order of the file.
    const uint8_t twelve[] = {0xa5, 0x83};
    EXPECT_EQ(kcf::read_entry(twelve, 12), (kcf::StoredEntry{0x0a, 0x83, 0x05}));
    EXPECT_EQ(kcf::decode_entry(twelve, 12), (machine::PaletteEntry{0x03, 0x0a, 0x05}));
    EXPECT_TRUE(kcf::marked_empty(twelve, 12));
    // Same colour as before with other high bits: 0x33 is not marked empty, so a nonzero high
    // nibble alone is not enough.
    const uint8_t marked[] = {0xa5, 0x33};
    EXPECT_EQ(kcf::decode_entry(marked, 12), (machine::PaletteEntry{0x03, 0x0a, 0x05}));
    EXPECT_FALSE(kcf::marked_empty(marked, 12));
    const uint8_t wide[] = {0xa7, 0x3f, 0xc0};
    EXPECT_EQ(kcf::read_entry(wide, 24), (kcf::StoredEntry{0xa7, 0x3f, 0xc0}));
    EXPECT_EQ(kcf::decode_entry(wide, 24), (machine::PaletteEntry{0x03, 0x0a, 0x0c}));
    // These are the very bytes `encode_empty` writes at 24 bits, yet they read back as an ordinary
    // colour: the empty mark exists only in 12-bit entries.
    const uint8_t wide_marked[] = {0x80, 0x80, 0x80};
    EXPECT_FALSE(kcf::marked_empty(wide_marked, 24));

    // The 0xee filler shows how far each call writes: at 12 bits the third byte must survive.
    uint8_t out[3] = {0xee, 0xee, 0xee};
    kcf::encode_entry({0x03, 0x0a, 0x05}, 12, out);
    EXPECT_EQ(Bytes(out, out + 3), (Bytes{0xa5, 0x03, 0xee}));
    kcf::encode_empty(12, out);
    EXPECT_EQ(Bytes(out, out + 3), (Bytes{0x80, 0x80, 0xee}));
    // Each level is doubled into both nibbles, 0xa to 0xaa, so taking the high nibble on reading
    // gives the same level back.
    kcf::encode_entry({0x03, 0x0a, 0x0c}, 24, out);
    EXPECT_EQ(Bytes(out, out + 3), (Bytes{0xaa, 0x33, 0xcc}));
    kcf::encode_empty(24, out);
    EXPECT_EQ(Bytes(out, out + 3), (Bytes{0x80, 0x80, 0x80}));
}

}  // namespace
