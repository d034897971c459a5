// The bytes of conventional memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace machine {

// A fixed number of bytes, zero when made. They are pages of their own, which the kernel hands
// out as each is first written: memory that is never written, most of a machine's free memory,
// costs no page, and a copy writes only the pages that hold more than zeros.
class MemoryBytes {
  public:
    using value_type = uint8_t;
    using iterator = uint8_t*;
    using const_iterator = const uint8_t*;

    MemoryBytes() = default;
    explicit MemoryBytes(std::size_t size);  // throws std::bad_alloc when there is no room
    MemoryBytes(const uint8_t* from, std::size_t size);
    MemoryBytes(const MemoryBytes& other) : MemoryBytes(other.data(), other.size()) {}
    MemoryBytes(MemoryBytes&& other) noexcept;
    MemoryBytes& operator=(const MemoryBytes& other);
    MemoryBytes& operator=(MemoryBytes&& other) noexcept;
    ~MemoryBytes();

    uint8_t* data() { return bytes_; }
    const uint8_t* data() const { return bytes_; }
    std::size_t size() const { return size_; }
    uint8_t* begin() { return bytes_; }
    uint8_t* end() { return bytes_ + size_; }
    const uint8_t* begin() const { return bytes_; }
    const uint8_t* end() const { return bytes_ + size_; }
    uint8_t& operator[](std::size_t at) { return bytes_[at]; }
    uint8_t operator[](std::size_t at) const { return bytes_[at]; }

    friend bool operator==(const MemoryBytes& a, const MemoryBytes& b);

  private:
    uint8_t* bytes_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace machine
