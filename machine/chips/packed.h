// The PC-9821's packed screen: 640 x 400 pixels of one byte each, and the registers that map it
// into the processor's address space while the 256-colour screen is shown.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <utility>

#include "machine/chips/screen.h"

namespace machine {

constexpr uint32_t packed_bytes = uint32_t(screen_width) * screen_height;  // 256,000
constexpr uint32_t packed_row_bytes = screen_width;
constexpr uint32_t bank_bytes = 0x8000;  // a bank window's 32 KB, the unit of a bank number
constexpr uint32_t linear_window = 0xf00000;
constexpr uint32_t linear_window_bytes = 0x80000;  // 512 KB, of which the screen fills the start
constexpr std::array<uint32_t, 2> bank_windows{0xa8000, 0xb0000};
constexpr uint32_t packed_registers = 0xe0000;  // the segment of the registers below
constexpr uint32_t register_bank_a8 = 0xe0004;
constexpr uint32_t register_bank_b0 = 0xe0006;
constexpr uint32_t register_pixel_form = 0xe0100;
constexpr uint32_t register_linear_window = 0xe0102;

// The packed screen's bytes, a type of its own so that the image writes it whole. The image
// keeps the registers and the pixels (State::version2_fields), never the counts of writes. The
// bytes lie apart from the chips, in memory that the system hands over zeroed: a machine that
// never shows the packed screen touches none of its pages, and starts no slower for it.
class PackedPixels {
  public:
    PackedPixels() : bytes_(static_cast<uint8_t*>(std::calloc(packed_bytes, 1))) {
        if (!bytes_) throw std::bad_alloc();
    }
    PackedPixels(const PackedPixels& other) : PackedPixels() { *this = other; }
    PackedPixels& operator=(const PackedPixels& other) {
        if (this != &other) std::memcpy(bytes_, other.bytes_, packed_bytes);
        return *this;
    }
    // A move swaps the bytes: none is ever without its screen.
    PackedPixels& operator=(PackedPixels&& other) noexcept {
        std::swap(bytes_, other.bytes_);
        return *this;
    }
    ~PackedPixels() { std::free(bytes_); }

    std::span<uint8_t, packed_bytes> bytes() {
        return std::span<uint8_t, packed_bytes>(bytes_, packed_bytes);
    }
    std::span<const uint8_t, packed_bytes> bytes() const {
        return std::span<const uint8_t, packed_bytes>(bytes_, packed_bytes);
    }
    bool operator==(const PackedPixels& other) const {
        return std::memcmp(bytes_, other.bytes_, packed_bytes) == 0;
    }

  private:
    uint8_t* bytes_;
};

// Registers, each the low byte of a word (the high byte reads 0 and takes no write):
// E0004h bank of the window at A8000h, E0006h of the window at B0000h (bits 3-0, 32 KB units)
// E0100h bit 0: 0 packed pixels (the only form modelled; with 1 the windows reach nothing)
// E0102h bit 0: 1 the linear window at F00000h on
struct PackedScreen {
    PackedPixels pixels;
    std::array<uint8_t, 2> bank{};
    uint8_t pixel_form = 0;
    uint8_t linear_on = 0;
    // A count of the writes to each row, which the frame compares with its own to find the rows
    // it must look at; no image field.
    std::array<uint64_t, screen_height> row_writes{};

    bool windows_open() const { return pixel_form == 0; }
    bool linear_open() const { return pixel_form == 0 && linear_on == 1; }

    // The register at `address` (E0000h..E7FFFh); nothing where the segment holds none.
    uint8_t* register_at(uint32_t address) {
        switch (address) {
            case register_bank_a8:
                return &bank[0];
            case register_bank_b0:
                return &bank[1];
            case register_pixel_form:
                return &pixel_form;
            case register_linear_window:
                return &linear_on;
            default:
                return nullptr;
        }
    }
    static bool register_high_byte(uint32_t address) {
        return address == register_bank_a8 + 1 || address == register_bank_b0 + 1 ||
               address == register_pixel_form + 1 || address == register_linear_window + 1;
    }
    // The bits each register keeps.
    static uint8_t register_bits(uint32_t address) {
        return address == register_bank_a8 || address == register_bank_b0 ? 0x0f : 0x01;
    }
    std::optional<uint8_t> read_register(uint32_t address) {
        if (register_high_byte(address)) return uint8_t(0);
        if (const uint8_t* r = register_at(address)) return *r;
        return std::nullopt;
    }
    bool write_register(uint32_t address, uint8_t value) {
        if (register_high_byte(address)) return true;
        uint8_t* r = register_at(address);
        if (!r) return false;
        *r = value & register_bits(address);
        return true;
    }

    // The screen offset a bank window's address reaches; none past the screen's last byte.
    std::optional<uint32_t> bank_offset(int window, uint32_t address) const {
        const uint32_t offset = uint32_t(bank[window]) * bank_bytes + (address & (bank_bytes - 1));
        if (offset >= packed_bytes) return std::nullopt;
        return offset;
    }

    // Rows [first, first + count) of bytes [offset, offset + count) were written.
    void wrote(uint32_t offset, uint32_t count) {
        if (count == 0) return;
        const uint32_t first = offset / packed_row_bytes;
        const uint32_t end = std::min<uint32_t>((offset + count - 1) / packed_row_bytes + 1,
                                                uint32_t(screen_height));
        for (uint32_t row = first; row < end; ++row) ++row_writes[row];
    }
    void wrote_all() { wrote(0, packed_bytes); }
};

}  // namespace machine
