// The rest of a regular input file, mapped for reading instead of copied through a buffer.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace vintra {

// Maps the bytes that fstat gives past the stream's position. A file that shrinks while mapped
// does not end the process: a page it no longer backs reads as zeros, and intact() then says
// how far the map still holds the file's bytes, as a read would have found them.
class MappedInput {
  public:
    // Nothing is mapped for a stream that is no regular file, holds nothing past its position,
    // or cannot be mapped; it is read as before.
    explicit MappedInput(std::FILE* in);
    ~MappedInput();
    MappedInput(const MappedInput&) = delete;
    MappedInput& operator=(const MappedInput&) = delete;

    const uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    // The stream's position where the map starts.
    off_t start() const { return start_; }
    // The bytes from data() on that the file still holds: size(), or fewer once it shrank.
    std::size_t intact() const;

  private:
    int descriptor_ = -1;
    void* base_ = nullptr;  // the map from the page that holds start()
    std::size_t length_ = 0;
    const uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    off_t start_ = 0;
};

}  // namespace vintra
