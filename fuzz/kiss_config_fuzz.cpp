// A doll's configuration file of any bytes, read and, when it reads, drawn in its first two sets
// with small cels and a palette file beside it: long lines, far positions, odd set lines.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "kiss/config.h"
#include "tools/doll.h"

namespace {

void write_doll_files() {
    static const bool written = [] {
        const uint8_t old_cel[] = {3, 0, 2, 0, 0x12, 0x10, 0x20, 0x20};
        std::vector<uint8_t> kissgs_cel{'K', 'i', 'S', 'S', 0x20, 4,    0, 0,
                                        2,   0,   1,   0,   0xff, 0xff, 1, 0};
        kissgs_cel.resize(32, 0);
        kissgs_cel.push_back(0x33);
        std::vector<uint8_t> kcf(64, 0x5a);
        fuzz::write_file("a.cel", old_cel, sizeof old_cel);
        fuzz::write_file("b.cel", kissgs_cel.data(), kissgs_cel.size());
        fuzz::write_file("p.kcf", kcf.data(), kcf.size());
        return true;
    }();
    (void)written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    kiss::Config config;
    std::string error;
    if (!kiss::parse_config(std::span<const uint8_t>(data, size), "doll.cnf", config, error))
        return 0;
    write_doll_files();
    const std::string path = fuzz::write_file("doll.cnf", data, size);
    for (int set = 0; set < 2; ++set) {
        tools::DrawnDoll doll;
        std::vector<std::string> notes;
        tools::draw_doll(path, tools::DollChoice{set, 0}, doll, notes, error);
    }
    return 0;
}
