// The four graphics planes. They are held interleaved: the word at an offset carries that
// offset's byte of plane p in bits 8p to 8p + 7. The GRCG acts on all four planes at one offset,
// so a drawing write is one read and one write of a word, and a fill is one run of words.
#pragma once

#include <array>
#include <cstdint>

namespace machine {

constexpr int plane_bytes = 32768;  // a plane is addressed as 32 KB
// An offset of any size, taken into those 32 KB.
constexpr uint32_t plane_offset_mask = plane_bytes - 1;
using Plane = std::array<uint8_t, plane_bytes>;

// The bits of a word that hold plane `plane`'s byte.
constexpr uint32_t plane_lane(int plane) {
    return 0xffu << (8 * plane);
}
// A byte for every plane: the same byte in all four lanes.
constexpr uint32_t every_lane(uint8_t byte) {
    return byte * 0x01010101u;
}

class Planes {
  public:
    uint8_t byte(int plane, uint32_t offset) const {
        return uint8_t(words_[offset] >> (8 * plane));
    }
    void set_byte(int plane, uint32_t offset, uint8_t value) {
        uint32_t& word = words_[offset];
        word = (word & ~plane_lane(plane)) | uint32_t(value) << (8 * plane);
    }
    Plane plane(int plane) const;        // one plane's bytes as a copy
    std::array<Plane, 4> split() const;  // all four, each a copy
    // The four planes' bytes, one plane after another from `bytes`.
    void set_planes(const uint8_t* bytes);
    void fill(uint8_t value) { words_.fill(every_lane(value)); }  // every byte of every plane

    uint32_t* words() { return words_.data(); }
    const uint32_t* words() const { return words_.data(); }

    bool operator==(const Planes&) const = default;

  private:
    alignas(64) std::array<uint32_t, plane_bytes> words_{};
};

// Sets `count` words from `words` to `value`, with the widest stores the host has: the drawing
// case's whole-byte fills come straight here.
extern void (*const set_words)(uint32_t* words, uint32_t count, uint32_t value);
// Sets the `bits` of `count` words from `words` on to those of `value`.
void fill_words(uint32_t* words, uint32_t count, uint32_t value, uint32_t bits);
// Sets the bits of each of `count` words from `words` on that its own byte of `masks` selects
// in every lane to those of `value`: a row of read-modify-write GRCG writes.
void write_masks(uint32_t* words, const uint8_t* masks, uint32_t count, uint32_t value);

}  // namespace machine
