// The commands of kolva_fixtures, the helper that makes and reads back the files around the
// whole-program runs of kolva. Each returns the helper's exit status and says what went wrong
// on the standard error stream.
#pragma once

#include <span>
#include <string>

namespace fixtures {

using Changes = std::span<const std::string>;

// Machine images (machine_images.cpp). A made image shows colour i in the screen's byte column
// i of every row, so the palette can be read back from the rendered screen. The registers start
// at the driver's palette at full brightness; the driver's block holds brightness 50 and entry
// 1 = (15, 9, 1). KIND: none, driver, last, owner0, nozero; driver256, the 256-colour screen
// with colour i in pixel columns 8i to 8i + 7 and the driver's 256-colour form, whose entry i
// (and register) is green i, red 255 - i, blue i / 2.
int make_image(const std::string& image, const std::string& kind);
int print_palette(const std::string& image);  // the 16 registers, "green red blue" a line
int print_driver(const std::string& image);   // the resident driver's palette, likewise

// The standard colour file (colour_files.cpp): 16 sets in the old format; entry i of set s is
// red i, green s, blue 15 - i, except that entry 14 of set 0 is empty and set 9 starts with red 2
// and has red 14 at entry 6, ready for a gradation. A change is "set.entry=red,green,blue" or
// "set.entry=empty".
int write_colors(const std::string& path);
int check_colors(const std::string& path, Changes changes);  // prints every difference

// Pattern files (pattern_files.cpp): entry e of set k of the pattern has green
// (k + e + salt) & 15, red (k + salt) & 15, blue e.
int write_pattern(const std::string& path, const std::string& layout, int salt);
int write_many(const std::string& dir, int first, int count);  // P<i>.KCF, salt i
int write_mag(const std::string& path, int salt);              // a MAG head whose palette is set 0
int check_pattern(const std::string& path, int set, int from, int salt);
int check_layout(const std::string& path, const std::string& layout, unsigned long long size);

// Snapshots (snapshots.cpp).
int print_pixel(const std::string& png, int x, int y);            // "red green blue" levels
int compare_screens(const std::string& a, const std::string& b);  // 0 alike, 1 not, 2 unread

}  // namespace fixtures
