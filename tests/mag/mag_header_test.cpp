// The palette of a MAG picture read as a stream, the way the editor loads one set from it.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "mag/header.h"

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::unique_ptr<std::FILE, FileCloser> file_with(const std::string& bytes) {
    std::unique_ptr<std::FILE, FileCloser> file(std::tmpfile());
    std::fwrite(bytes.data(), 1, bytes.size(), file.get());
    std::rewind(file.get());
    return file;
}

// A head whose text holds `text` before the comment's end, then a header whose first palette
// entry is green 0xf0, red 0x8f, blue 0x0f and whose others are 0x10, 0x20, 0x30.
std::string picture_head(const std::string& text) {
    std::string palette = "\xf0\x8f\x0f";
    for (int k = 1; k < 16; ++k) palette += "\x10\x20\x30";
    return "MAKI02  PC98" + text + "\x1a" + std::string(32, '\0') + palette;
}

TEST(MagStreamPalette, ReadsFromTheFirstZeroByte) {
    mag::Palette palette;
    ASSERT_TRUE(mag::read_palette(file_with(picture_head("user comment")).get(), palette));
    EXPECT_EQ(palette[0], (machine::PaletteEntry{15, 8, 0}));
    EXPECT_EQ(palette[15], (machine::PaletteEntry{1, 2, 3}));

    // A zero byte in the text already starts the header there: the stream is not searched for
    // the comment's end first, unlike a whole file.
    const std::string early = picture_head(std::string("user\0", 5) + "comment");
    ASSERT_TRUE(mag::read_palette(file_with(early).get(), palette));
    // The header is 9 bytes early, so the palette starts with the header's last 9 bytes.
    EXPECT_EQ(palette[0], (machine::PaletteEntry{0, 0, 0}));
    EXPECT_EQ(palette[3], (machine::PaletteEntry{15, 8, 0}));
    std::string error;
    const std::span<const uint8_t> whole(reinterpret_cast<const uint8_t*>(early.data()),
                                         early.size());
    ASSERT_TRUE(mag::read_palette(whole, palette, error)) << error;
    EXPECT_EQ(palette[0], (machine::PaletteEntry{15, 8, 0}));
}

TEST(MagStreamPalette, AFileEndingBeforeThePaletteIsWholeLeavesItAsItWas) {
    const std::string whole = picture_head("user comment");
    const std::size_t header_at = whole.find('\0');
    const std::string cut[] = {"MAKI02  no zero byte anywhere", whole.substr(0, header_at + 20),
                               whole.substr(0, whole.size() - 1)};
    for (const std::string& bytes : cut) {
        mag::Palette palette;
        palette.fill({9, 9, 9});
        EXPECT_FALSE(mag::read_palette(file_with(bytes).get(), palette)) << bytes.size();
        EXPECT_EQ(palette[0], (machine::PaletteEntry{9, 9, 9}));
    }
}

}  // namespace
