// The check value of an LZH entry's data: CRC-16 with the polynomial 0x8005, bits reflected,
// starting from 0.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lzh {

constexpr uint16_t crc16(uint16_t crc, const uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        crc = uint16_t(crc ^ data[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = uint16_t((crc & 1) ? (crc >> 1) ^ 0xa001 : crc >> 1);
    }
    return crc;
}

}  // namespace lzh
