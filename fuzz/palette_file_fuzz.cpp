// load_palette_file on a file of any bytes: KCF in either layout or a MAG picture's palette,
// through the editor's own file services, into every kind of bank row.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "kolva/app.h"
#include "kolva/bank/palette_files.h"
#include "machine/host/machine.h"

namespace {

struct Load {
    int16_t row, first, count;
};

// The colour file's load, single sets into the live row and into the last row, and windows
// that reach past the bank or start inside the file.
constexpr Load loads[] = {{1, 0, 16}, {0, 0, 1}, {16, 15, 16}, {5, 3, 2}, {1, 200, 16}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static machine::Machine machine;
    static kolva::App app(machine);
    const std::string path = fuzz::write_file("palettes", data, size);
    for (const Load& l : loads)
        kolva::load_palette_file(app.palette_io(), l.row, path.c_str(), l.first, l.count);
    return 0;
}
