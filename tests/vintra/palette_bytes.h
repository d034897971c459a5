// Small KCF inputs for the filter's tests: palettes whose entries tell where they came from.
#pragma once

#include <vector>

#include "tests/kcf/byte_file.h"

namespace vintra_test {

using kcf_test::Bytes;
using kcf_test::concat;
using kcf_test::header;

// 12-bit entry: red, green and blue levels and the inherit mark.
inline Bytes entry12(int red, int green, int blue, int mark = 0) {
    return Bytes{uint8_t((red << 4) | blue), uint8_t((mark << 4) | green)};
}

// Palette p, entry k of a 12-bit file: red p, green 15 - k, blue k.
inline Bytes numbered12(int p, int colors = 16) {
    Bytes r;
    for (int k = 0; k < colors; ++k) {
        Bytes e = entry12(p & 15, 15 - (k & 15), k & 15);
        r.insert(r.end(), e.begin(), e.end());
    }
    return r;
}

// Palette p, entry k of a 24-bit file: red p * 16 + 1, green k * 16 + 3, blue 0xff - k.
inline Bytes numbered24(int p, int colors = 16) {
    Bytes r;
    for (int k = 0; k < colors; ++k) {
        r.push_back(uint8_t(p * 16 + 1));
        r.push_back(uint8_t(k * 16 + 3));
        r.push_back(uint8_t(0xff - k));
    }
    return r;
}

// The entries of a record of `size`-byte entries, each moved so that entry (k + n) mod 16
// becomes entry k; entries from 16 on stay.
inline Bytes rotated(const Bytes& record, int n, int size) {
    Bytes out = record;
    for (int k = 0; k < 16; ++k) {
        int from = ((k + n) % 16 + 16) % 16;
        for (int b = 0; b < size; ++b) out[k * size + b] = record[from * size + b];
    }
    return out;
}

template <class Make>
Bytes palettes(int count, Make make) {
    Bytes all;
    for (int p = 0; p < count; ++p) {
        Bytes r = make(p);
        all.insert(all.end(), r.begin(), r.end());
    }
    return all;
}

}  // namespace vintra_test
