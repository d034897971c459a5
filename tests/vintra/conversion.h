// Runs of the conversion pass over bytes in memory, with the settings the tests give them.
#pragma once

#include <memory>
#include <string>

#include "palette_bytes.h"
#include "vintra/convert.h"

namespace vintra_test {

inline std::string text(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

struct Conversion {
    int status;
    Bytes out;
    std::string err;
};

// Output and messages go to temporary files that are read back after the pass returns, so a failed
// run still shows what it wrote before it stopped.
inline Conversion convert(const Bytes& input, const vintra::Settings& settings) {
    auto v = std::make_unique<vintra::Vintra>();
    v->settings = settings;
    kcf_test::File in = kcf_test::file_with(input);
    kcf_test::File out(std::tmpfile());
    kcf_test::File err(std::tmpfile());
    int status = vintra::convert_palettes(*v, in.get(), out.get(), err.get());
    return Conversion{status, kcf_test::contents(out.get()), text(kcf_test::contents(err.get()))};
}

// A negative gslevel keeps the input's layout, 0 asks for the old format and above 0 for a header;
// with all at 0 at most ten palettes come out.
inline vintra::Settings rotate_by(int16_t n, uint8_t all = 0, int16_t gslevel = -1) {
    vintra::Settings s;
    s.use_origin_pixel = 0;
    s.rotate_count = n;
    s.all_sets = all;
    s.gslevel = gslevel;
    return s;
}

}  // namespace vintra_test
