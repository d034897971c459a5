/*
 * Keeps a block of bytes in private anonymous pages, mapped by the constructor and unmapped by the
 * destructor. Copies go page by page and leave zero pages untouched, while moves hand the mapping
 * over. Size 0 has no mapping and a null pointer.
 */
#include "machine/dos/memory_bytes.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace machine {
namespace {

std::size_t page_bytes() {
    static const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    return page;
}

bool all_zero(const uint8_t* bytes, std::size_t n) {
    // Comparing the bytes with themselves shifted by one shows that each equals the next, so a
    // zero first byte makes them all zero.
    return n == 0 || (bytes[0] == 0 && std::memcmp(bytes, bytes + 1, n - 1) == 0);
}

}  // namespace

MemoryBytes::MemoryBytes(std::size_t size) : size_(size) {
    if (size == 0) return;
    void* pages = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) throw std::bad_alloc();
    bytes_ = static_cast<uint8_t*>(pages);
}

MemoryBytes::MemoryBytes(const uint8_t* from, std::size_t size) : MemoryBytes(size) {
    // The pages start page-aligned, so each page of the copy is one of its own.
    for (std::size_t at = 0; at < size; at += page_bytes()) {
        const std::size_t n = std::min(page_bytes(), size - at);
        // A skipped page already reads as zero in the new mapping, and writing zeros to it would
        // make the kernel commit it.
        if (!all_zero(from + at, n)) std::memcpy(bytes_ + at, from + at, n);
    }
}

MemoryBytes::MemoryBytes(MemoryBytes&& other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MemoryBytes& MemoryBytes::operator=(const MemoryBytes& other) {
    // The copy is made before anything changes, so a failed mapping leaves this object as it was.
    if (this != &other) *this = MemoryBytes(other);
    return *this;
}

MemoryBytes& MemoryBytes::operator=(MemoryBytes&& other) noexcept {
    // The old pages go to the other object, whose destructor unmaps them.
    std::swap(bytes_, other.bytes_);
    std::swap(size_, other.size_);
    return *this;
}

MemoryBytes::~MemoryBytes() {
    if (bytes_) ::munmap(bytes_, size_);
}

bool operator==(const MemoryBytes& a, const MemoryBytes& b) {
    return a.size() == b.size() &&
           (a.size() == 0 || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

}  // namespace machine
