// kcf_read_palettes over any bytes, in both layouts, with palette windows that start before,
// inside and beyond the file and destinations shorter than the window.
#include <array>
#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"
#include "kolva/bank/kcf_palettes.h"

namespace {

struct Window {
    kcf::Layout layout;
    int16_t first, count;
    std::size_t rows;
};

constexpr Window windows[] = {
    {kcf::Layout::old_format, 0, 16, 17}, {kcf::Layout::kissgs, 0, 16, 17},
    {kcf::Layout::old_format, 3, 2, 1},   {kcf::Layout::kissgs, 15, 16, 4},
    {kcf::Layout::kissgs, -1, 3, 17},     {kcf::Layout::old_format, 0, -5, 17},
    {kcf::Layout::kissgs, 32767, 1, 17},  {kcf::Layout::kissgs, 0, 32767, 0},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    for (const Window& w : windows) {
        std::FILE* file = fuzz::open_bytes(data, size);
        if (!file) return 0;
        std::array<kolva::PaletteSet, 17> bank{};
        kolva::WorkBuffer work{};
        kolva::kcf_read_palettes(std::span(bank).first(w.rows), file, work, w.layout, w.first,
                                 w.count);
        std::fclose(file);
    }
    return 0;
}
