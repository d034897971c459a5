// The standard colour file every editor run starts from, and its check after the run.
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fixtures.h"

namespace fixtures {

namespace {

constexpr int sets = 16;
constexpr int entries = 16;
// Two bytes an entry make 16 * 16 * 2 = 512 bytes, with no header.
constexpr size_t file_size = sets * entries * 2;

using Levels = std::array<int, 3>;  // red, green (the whole stored byte), blue

std::vector<Levels> initial_colors() {
    std::vector<Levels> colors;
    for (int s = 0; s < sets; ++s)
        for (int i = 0; i < entries; ++i) colors.push_back({i, s, 15 - i});
    colors[14] = {8, 128, 0};  // empty: the three bytes 128 as the old format keeps them
    // Only red changes in these two entries of set 9: entry 0 becomes 2, 9, 15 and entry 6 becomes
    // 14, 9, 9.
    colors[9 * entries + 0][0] = 2;
    colors[9 * entries + 6][0] = 14;
    return colors;
}

std::vector<uint8_t> encode(const std::vector<Levels>& colors) {
    std::vector<uint8_t> bytes;
    for (const Levels& c : colors) {
        // Red goes into the high four bits and blue into the low four, and green takes a byte of
        // its own. Entry 3 of set 2 is red 3, green 2, blue 12 and is stored as 0x3c 0x02.
        bytes.push_back(uint8_t((c[0] << 4) | (c[2] & 0x0f)));
        bytes.push_back(uint8_t(c[1]));
    }
    return bytes;
}

bool apply_change(std::vector<Levels>& colors, const char* change) {
    int s = 0, i = 0, r = 0, g = 0, b = 0;
    char rest[16] = {};
    // For "0.14=empty" this scan stops after two numbers, so the text falls through to the second
    // form. A set or entry out of range is refused before it can index the vector.
    if (std::sscanf(change, "%d.%d=%d,%d,%d", &s, &i, &r, &g, &b) == 5) {
        if (s < 0 || s >= sets || i < 0 || i >= entries) return false;
        colors[size_t(s * entries + i)] = {r, g, b};
        return true;
    }
    // The width 15 leaves room for the closing zero in the 16 bytes of `rest`.
    if (std::sscanf(change, "%d.%d=%15s", &s, &i, rest) == 3 && std::strcmp(rest, "empty") == 0 &&
        s >= 0 && s < sets && i >= 0 && i < entries) {
        colors[size_t(s * entries + i)] = {8, 128, 0};
        return true;
    }
    return false;
}

}  // namespace

int write_colors(const std::string& path) {
    std::vector<uint8_t> bytes = encode(initial_colors());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return out ? 0 : 1;
}

int check_colors(const std::string& path, Changes changes) {
    std::ifstream in(path, std::ios::binary);
    // The comma prints the message and then returns 1. Status 1 stands for a file that is
    // unreadable or differs, 2 for a change that cannot be understood.
    if (!in) return std::fprintf(stderr, "%s cannot be read\n", path.c_str()), 1;
    std::vector<uint8_t> got((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    std::vector<Levels> colors = initial_colors();
    // Changes apply in the order given, so the last one for an entry wins.
    for (const std::string& change : changes)
        if (!apply_change(colors, change.c_str()))
            return std::fprintf(stderr, "bad change %s\n", change.c_str()), 2;
    std::vector<uint8_t> want = encode(colors);
    // The length is settled first because the loop below reads `got` up to file_size.
    if (got.size() != file_size)
        return std::fprintf(stderr, "%s has %zu bytes, not %zu\n", path.c_str(), got.size(),
                            file_size),
               1;
    int differences = 0;
    // Each step is one entry of two bytes. Offset 300 is set 300 / 32 = 9 and entry 150 % 16 = 6.
    for (size_t k = 0; k < file_size; k += 2) {
        if (got[k] == want[k] && got[k + 1] == want[k + 1]) continue;
        ++differences;
        std::fprintf(stderr, "set %zu entry %zu: red %d green %d blue %d, expected %d %d %d\n",
                     k / 32, k / 2 % 16, got[k] >> 4, got[k + 1], got[k] & 15, want[k] >> 4,
                     want[k + 1], want[k] & 15);
    }
    return differences ? 1 : 0;
}

}  // namespace fixtures
