// The CRC-32 of zlib's polynomial, as the machine image and the backups of files written in
// place store it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace machine {

// The CRC-32 of `n` bytes, continuing `crc` (0 to start), as zlib's crc32 gives it.
uint32_t crc32(uint32_t crc, const uint8_t* bytes, std::size_t n);

// The CRC-32 of `bytes` alone.
inline uint32_t crc32_of(std::span<const uint8_t> bytes) {
    return crc32(0, bytes.data(), bytes.size());
}

}  // namespace machine
