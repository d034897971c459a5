// The machine's CRC-32 agrees with zlib's at every length around the folded path's steps,
// from every alignment, continued from a CRC, and over an image's size.
#include "machine/host/crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <vector>

namespace machine {
namespace {

uint32_t zlib_crc(uint32_t crc, const uint8_t* bytes, std::size_t n) {
    return uint32_t(::crc32(crc, bytes, uInt(n)));
}

TEST(Crc32, AgreesWithZlib) {
    std::vector<uint8_t> bytes(800 * 1024 + 64);
    std::mt19937 random(7);
    for (uint8_t& byte : bytes) byte = uint8_t(random());
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 2100; ++n) lengths.push_back(n);
    for (std::size_t n : {4095u, 4096u, 65535u, 65536u, 787520u, 1043593u - 4})
        lengths.push_back(n);
    for (std::size_t n : lengths)
        for (std::size_t offset : {0u, 1u, 5u, 63u})
            for (uint32_t start : {0u, 0xdeadbeefu}) {
                if (offset + n > bytes.size()) continue;
                const uint8_t* at = bytes.data() + offset;
                ASSERT_EQ(crc32(start, at, n), zlib_crc(start, at, n))
                    << n << " bytes from " << offset << ", continuing " << start;
            }
}

TEST(Crc32, AgreesWithZlibOverRunsOfOneByte) {
    for (uint8_t value : {0x00, 0xff})
        for (std::size_t n : {1024u, 1280u, 4096u}) {
            const std::vector<uint8_t> bytes(n, value);
            EXPECT_EQ(crc32(0, bytes.data(), n), zlib_crc(0, bytes.data(), n))
                << n << " x " << int(value);
        }
}

}  // namespace
}  // namespace machine
