#include "machine/dos/memory_bytes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <utility>
#include <vector>

namespace machine {
namespace {

const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));

// A copy keeps every byte, wherever a page's only non-zero byte lies and whatever the size.
TEST(MemoryBytes, CopyKeepsEveryByte) {
    struct Case {
        const char* what;
        std::size_t size;
        std::vector<std::size_t> set;  // the bytes that are not zero
    };
    const std::vector<Case> cases{
        {"all zeros", 16 * 1024, {}},
        {"first byte", 16 * 1024, {0}},
        {"last byte of a page", 16 * 1024, {page - 1}},
        {"first byte of a page", 16 * 1024, {page}},
        {"last byte", 16 * 1024, {16 * 1024 - 1}},
        {"every page", 640 * 1024, {1, page + 2, 2 * page + 3, 640 * 1024 - 1}},
        {"a size short of a whole page", page + 17, {page + 16}},
        {"less than a page", 100, {99}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> from(c.size, 0);
        for (std::size_t at : c.set) from[at] = uint8_t(0x5a + at);
        const MemoryBytes copy(from.data(), from.size());
        ASSERT_EQ(copy.size(), c.size) << c.what;
        EXPECT_EQ(std::vector<uint8_t>(copy.begin(), copy.end()), from) << c.what;
    }
}

TEST(MemoryBytes, StartsZeroAndCopiesAreTheirOwn) {
    MemoryBytes bytes(3 * page);
    EXPECT_EQ(bytes, MemoryBytes(std::vector<uint8_t>(3 * page, 0).data(), 3 * page));
    bytes[page] = 7;
    MemoryBytes copy = bytes;
    copy[page] = 8;
    EXPECT_EQ(bytes[page], 7);
    EXPECT_NE(copy, bytes);

    copy = bytes;
    EXPECT_EQ(copy, bytes);
    MemoryBytes moved = std::move(copy);
    EXPECT_EQ(moved, bytes);
    EXPECT_NE(moved, MemoryBytes(2 * page));  // sizes differ
    EXPECT_EQ(MemoryBytes(), MemoryBytes(std::size_t(0)));
}

}  // namespace
}  // namespace machine
