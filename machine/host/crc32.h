// The CRC-32 of zlib's polynomial, as the machine image and the backups of files written in
// place store it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace machine {

// The CRC-32 of `n` bytes, continuing `crc` (0 to start), as zlib's crc32 gives it.
uint32_t crc32(uint32_t crc, const uint8_t* bytes, std::size_t n);

}  // namespace machine
