// Palette files in a pattern that tells each set and file apart, and their checks.
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "fixtures.h"
#include "kcf_write.h"
#include "kolva/bank/kcf_palettes.h"

namespace fixtures {

namespace {

using Sets = std::array<kolva::PaletteSet, 16>;

// The third level is the entry, the second the set plus the salt, the first all three summed, each
// kept to 4 bits: set 3, entry 14, salt 2 give 19 & 15 = 3, then 5, then 14. Salts 16 apart give
// the same colours.
machine::PaletteEntry pattern(int set, int entry, int salt) {
    return {uint8_t((set + entry + salt) & 15), uint8_t((set + salt) & 15), uint8_t(entry & 15)};
}

Sets pattern_sets(int salt) {
    Sets sets{};
    for (int k = 0; k < 16; ++k)
        for (int e = 0; e < 16; ++e) sets[size_t(k)][size_t(e)] = pattern(k, e, salt);
    return sets;
}

// Returns 0 only when both the writer and fclose succeed; buffered bytes may reach the disk only
// at the close, so a full disk can show up there first.
int write_kcf(const std::string& name, kcf::Layout layout, int salt) {
    Sets sets = pattern_sets(salt);
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (!file) return 1;
    int result = test_support::kcf_write_palettes(sets, file, layout);
    return std::fclose(file) == 0 ? result : 1;
}

// A file that is missing or shorter than four bytes leaves zeros in magic, so it counts as the old
// layout.
bool is_kissgs(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    char magic[4] = {};
    in.read(magic, 4);
    return std::string(magic, 4) == "KiSS";
}

}  // namespace

int write_pattern(const std::string& name, const std::string& layout, int salt) {
    return write_kcf(name, layout == "kissgs" ? kcf::Layout::kissgs : kcf::Layout::old_format,
                     salt);
}

// The file's number is also its salt: first 3 and count 2 write P3.KCF and P4.KCF with salts 3 and
// 4. The first failure ends the run and leaves the earlier files in place.
int write_many(const std::string& dir, int first, int count) {
    for (int i = first; i < first + count; ++i)
        if (write_kcf(dir + "/P" + std::to_string(i) + ".KCF", kcf::Layout::old_format, i))
            return 1;
    return 0;
}

int write_mag(const std::string& name, int salt) {
    std::string bytes = "MAKI02  PC98tester  a test picture\x1a";
    bytes += std::string(32, '\0');
    for (int e = 0; e < 16; ++e) {
        machine::PaletteEntry c = pattern(0, e, salt);
        // Doubling the 4 bits widens a level to a byte, 10 to 0xaa, in MAG's order of green, red,
        // blue.
        for (uint8_t level : {c.green, c.red, c.blue}) bytes += char(level << 4 | level);
    }
    std::ofstream(name, std::ios::binary) << bytes;
    return 0;
}

// `set` is the place in the file and `from` the set whose pattern should be there, so a set copied
// to another place can be checked too.
int check_pattern(const std::string& name, int set, int from, int salt) {
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (!file) return std::fprintf(stderr, "%s: cannot open\n", name.c_str()), 1;
    Sets sets{};
    kolva::WorkBuffer work;
    kcf::Layout layout = is_kissgs(name) ? kcf::Layout::kissgs : kcf::Layout::old_format;
    int read = kolva::kcf_read_palettes(sets, file, work, layout, 0, 16);
    std::fclose(file);
    if (read <= set) return std::fprintf(stderr, "%s: only %d sets\n", name.c_str(), read), 1;
    int wrong = 0;
    for (int e = 0; e < 16; ++e) {
        const kolva::BankCell& got = sets[size_t(set)][size_t(e)];
        const machine::PaletteEntry want = pattern(from, e, salt);
        if (got == want) continue;
        const machine::PaletteEntry shown = got ? *got : machine::PaletteEntry{};
        std::fprintf(stderr, "%s set %d entry %d: %d,%d,%d%s instead of %d,%d,%d\n", name.c_str(),
                     set, e, shown.green, shown.red, shown.blue, got ? "" : " (empty)", want.green,
                     want.red, want.blue);
        ++wrong;
    }
    return wrong == 0 ? 0 : 1;
}

int check_layout(const std::string& name, const std::string& layout, unsigned long long size) {
    std::error_code error;
    // With the error code given, a missing file is reported below as 0 bytes instead of throwing.
    uintmax_t actual = std::filesystem::file_size(name, error);
    bool kissgs = is_kissgs(name);
    if (!error && actual == size && kissgs == (layout == "kissgs")) return 0;
    std::fprintf(stderr, "%s: %ju bytes, %s layout\n", name.c_str(), error ? 0 : actual,
                 kissgs ? "kissgs" : "old");
    return 1;
}

}  // namespace fixtures
