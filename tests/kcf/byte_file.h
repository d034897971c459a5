// Temporary files holding given bytes, and the bytes a written file holds, for codec tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace kcf_test {

using Bytes = std::vector<uint8_t>;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A temporary file holding `bytes`, positioned at its first byte.
inline File file_with(const Bytes& bytes) {
    File f(std::tmpfile());
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f.get());
    std::rewind(f.get());
    return f;
}

// Everything in `f`, from its first byte.
inline Bytes contents(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    Bytes bytes;
    for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(uint8_t(c));
    return bytes;
}

inline Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

inline Bytes repeat(const Bytes& part, int times) {
    Bytes all;
    for (int i = 0; i < times; ++i) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// `bytes` without its last `n` bytes.
inline Bytes cut(Bytes bytes, std::size_t n) {
    bytes.resize(bytes.size() - n);
    return bytes;
}

// A KISS/GS header as the format lays it out.
inline Bytes header(uint8_t mark, uint8_t bits, uint16_t colors, uint16_t palettes) {
    Bytes h(32, 0);
    h[0] = 'K', h[1] = 'i', h[2] = 'S', h[3] = 'S';
    h[4] = mark;
    h[5] = bits;
    h[8] = uint8_t(colors), h[9] = uint8_t(colors >> 8);
    h[10] = uint8_t(palettes), h[11] = uint8_t(palettes >> 8);
    return h;
}

}  // namespace kcf_test
