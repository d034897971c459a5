// The calls of the PNG library that the programs open only when they read or write a PNG, so
// that a program that does neither never loads libpng. Plain C types: the library and the
// program each carry their own C++ runtime.
#pragma once

#include <cstdint>
#include <cstdio>

extern "C" {

// A PNG read for the screen: the caller gives room for max_width x max_height pixels of
// 3 bytes; the library fills in the rest.
struct Pc98PngImage {
    uint32_t max_width, max_height;
    uint8_t* pixels;  // rows of 1 byte an index (indexed) or 3 bytes an RGB pixel, no gaps
    uint32_t width, height;
    int indexed;
    int colours;              // entries of the palette chunk
    uint8_t palette[256][3];  // red, green, blue
    char reason[200];         // libpng's reason when the file is damaged
};

enum Pc98PngRead {
    pc98_png_read_done,
    pc98_png_too_large,
    pc98_png_odd_layout,
    pc98_png_damaged,
    pc98_png_no_memory
};

// Reads the PNG of `file`, whose 8 signature bytes have been read and checked. Alpha is
// dropped, 16-bit samples cut to 8, grey spread to RGB; a palette keeps its indices.
using Pc98PngReader = int (*)(std::FILE* file, Pc98PngImage* image);

// Writes width x height pixels of 3 bytes (red, green, blue) as an 8-bit RGB PNG; 0 when
// libpng or a write failed.
using Pc98PngWriter = int (*)(std::FILE* file, const uint8_t* rgb, uint32_t width, uint32_t height);

}  // extern "C"
