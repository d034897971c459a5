// The filter's reading of KCF: a 12-bit entry's green byte carries an inherit mark in its high
// nibble, colours are held at 8-bit levels, and the header routines work on a stream.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

#include "kcf/header.h"

namespace vintra {

struct InColor {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t inherit = 0;  // non-zero: the colour comes from the same entry of the palette before
    bool operator==(const InColor&) const = default;
};
static_assert(sizeof(InColor) == 4);

// The input's shape and how many bytes of its first record the header read left in the record
// buffer.
struct KcfInput {
    kcf::KcfFormat format;
    uint32_t carried = 0;
};

// The filter works on the old system's ten palette groups: a file without a KiSS header counts
// as at most ten palettes, a run without -a converts ten, and -g0 writes ten.
constexpr uint16_t filter_palettes = 10;

// Reads the head of `file` into `record` (at least 32 bytes). "KiSS" starts a header that must
// be a palette file's; anything else is the old layout: as much of its first ten palettes as
// `record` holds is read into it, and the palettes are the whole ones among those bytes, so that
// a header written for the output gives their true count. Returns 0, or 1 when the head is short
// or rejected.
int read_kcf_header(std::FILE* file, std::span<uint8_t> record, KcfInput& input);
// Writes the header of a KISS/GS output, nothing for the old layout. Returns 0, or 1 when the
// write fell short.
int write_kcf_header(std::FILE* file, const kcf::KcfFormat& output);

// Entry coding over a record of `colors` entries of entry_bytes(bits) bytes each. Any bits other
// than 12 is coded as 24-bit red, green, blue; bytes an entry lacks read as 0, and bytes beyond
// the third are written as 0.
void decode_entries(const uint8_t* record, uint8_t bits, uint32_t colors, InColor* out);
void encode_entries(const InColor* colors_in, uint8_t bits, uint32_t colors, uint8_t* record);

}  // namespace vintra
