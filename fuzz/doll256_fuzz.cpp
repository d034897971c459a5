// Dolls that need the 256-colour screen, made from the bytes: palette files of 16 or 256 colours
// at 12 or 24 bits (some missing), 4- and 8-bit cels, cel lines that name any file and any
// palette file, sets of any positions, `*' and short lines; each set drawn with any palette
// file for the editor. The bytes build the doll, so every input is one the composition reads.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "tools/doll.h"

namespace {

// The input, a byte at a time; 0 once it is used up.
struct Bytes {
    const uint8_t* data;
    std::size_t size, at = 0;
    uint8_t next() { return at < size ? data[at++] : 0; }
};

// Bytes of files, spread from a seed.
struct Spread {
    uint32_t state;
    uint8_t next() {
        state = state * 1664525u + 1013904223u;
        return uint8_t(state >> 24);
    }
};

void put16(std::vector<uint8_t>& out, std::size_t at, int value) {
    out[at] = uint8_t(value);
    out[at + 1] = uint8_t(value >> 8);
}

std::vector<uint8_t> kiss_header(uint8_t mark, uint8_t bits) {
    std::vector<uint8_t> header(32, 0);
    header[0] = 'K', header[1] = 'i', header[2] = 'S', header[3] = 'S';
    header[4] = mark;
    header[5] = bits;
    return header;
}

// A palette file: 16 or 256 colours, 12 or 24 bits, 1 to 4 palettes; 24-bit levels spread over
// the byte or any.
std::vector<uint8_t> palette_file(Bytes& in) {
    const uint8_t kind = in.next();
    const int colours = kind & 1 ? 256 : 16, bits = kind & 2 ? 24 : 12;
    const int palettes = 1 + (kind >> 2 & 3);
    std::vector<uint8_t> file = kiss_header(0x10, uint8_t(bits));
    put16(file, 8, colours);
    put16(file, 10, palettes);
    Spread spread{in.next()};
    for (int i = 0; i < colours * palettes; ++i)
        for (int level = 0; level < (bits == 24 ? 3 : 2); ++level) {
            const uint8_t byte = spread.next();
            file.push_back(bits == 24 && kind & 0x80 ? uint8_t(17 * (byte >> 4)) : byte);
        }
    return file;
}

// A KiSS/GS cel of 4 or 8 bits, up to 24 x 24 pixels at an offset, its colour numbers up to a
// highest one.
std::vector<uint8_t> cel_file(Bytes& in) {
    const uint8_t kind = in.next();
    const int bits = kind & 1 ? 8 : 4;
    const int width = 1 + in.next() % 24, height = 1 + in.next() % 24;
    std::vector<uint8_t> file = kiss_header(0x20, uint8_t(bits));
    put16(file, 8, width);
    put16(file, 10, height);
    put16(file, 12, in.next() % 8);
    put16(file, 14, in.next() % 8);
    const int highest = bits == 8 ? in.next() : 15;
    Spread spread{in.next()};
    const auto pixel = [&] { return spread.next() % 3 == 0 ? 0 : spread.next() % (highest + 1); };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; x += bits == 8 ? 1 : 2) {
            const int left = pixel();
            file.push_back(bits == 8 ? uint8_t(left) : uint8_t(left << 4 | pixel()));
        }
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    Bytes in{data, size};
    const std::filesystem::path folder = fuzz::scratch_dir() / "doll256";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto write = [&](const std::string& name, const std::string& text) {
        fuzz::write_file(("doll256/" + name).c_str(), reinterpret_cast<const uint8_t*>(text.data()),
                         text.size());
    };
    const auto write_bytes = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
        fuzz::write_file(("doll256/" + name).c_str(), bytes.data(), bytes.size());
    };

    const int palette_files = 1 + in.next() % 20;
    std::string config = "(" + std::to_string(1 + 3 * in.next()) + "," +
                         std::to_string(1 + 2 * in.next()) + ")\n[" + std::to_string(in.next()) +
                         "\n";
    for (int k = 0; k < palette_files; ++k) {
        const std::string name = "p" + std::to_string(k) + ".kcf";
        config += "%" + name + "\n";
        // One file in eight is missing.
        if (in.next() % 8) write_bytes(name, palette_file(in));
    }
    const int cels = 1 + in.next() % 8;
    for (int c = 0; c < cels; ++c) write_bytes("c" + std::to_string(c) + ".cel", cel_file(in));
    const int lines = 1 + in.next() % 32;
    for (int i = 0; i < lines; ++i) {
        config += "#" + std::to_string(in.next() % 16) + " c" + std::to_string(in.next() % cels) +
                  ".cel *" + std::to_string(in.next() % (palette_files + 2));
        if (const uint8_t sets = in.next(); sets & 1) {
            config += " :";
            for (int s = 0; s < 7; ++s)
                if (sets >> (s + 1) & 1) config += " " + std::to_string(s);
        }
        config += "\n";
    }
    const int sets = 1 + in.next() % 3;
    for (int s = 0; s < sets; ++s) {
        config += "$" + std::to_string(in.next() % 6);
        for (int objects = in.next() % 18; objects > 0; --objects) {
            const uint8_t at = in.next();
            config += at == 0xff ? std::string(" *")
                                 : " " + std::to_string(int8_t(at) * 4) + "," +
                                       std::to_string(int8_t(in.next()) * 4);
        }
        config += "\n";
    }
    write("doll.cnf", config);
    const int edited = in.next() % palette_files;
    for (int s = 0; s < sets; ++s) {
        tools::DrawnDoll doll;
        std::vector<std::string> notes;
        std::string error;
        tools::draw_doll((folder / "doll.cnf").string(), {s, edited}, doll, notes, error);
    }
    return 0;
}
