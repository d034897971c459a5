// Where a run's records come from: the map of a regular input file, or its stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "vintra/mapped_input.h"
#include "vintra/settings.h"

namespace vintra {

// A regular file is mapped from the stream's place on, and its records are converted where they
// lie; past the map (a file that grew) and for any other input the stream is read.
class RecordSource {
  public:
    struct Block {
        const uint8_t* records;
        std::size_t got;     // the bytes there
        std::size_t before;  // of them the bytes the header read carried
        std::size_t from;    // where the next ones lie in the map
        std::size_t mapped;  // how many of them came from the map
    };

    // `map` false reads the stream alone.
    RecordSource(std::FILE* in, bool map);
    // The stream stands after the records taken, where reads would have left it.
    ~RecordSource();
    RecordSource(const RecordSource&) = delete;
    RecordSource& operator=(const RecordSource&) = delete;

    bool mapped() const { return map_.has_value(); }

    // The next `bytes` of records behind those the header read carried: in the map where it holds
    // them all, else read into `block`.
    Block next(Vintra& v, uint8_t* block, std::size_t bytes);

    // The bytes of `b` that the file still held once they were taken: a file that shrank under
    // its map ends where its bytes went.
    std::size_t settle(const Block& b) const;

  private:
    std::FILE* in_;
    std::optional<MappedInput> map_;
    std::size_t taken_ = 0;  // bytes of the map handed out
    bool past_map_ = false;  // the stream is read from the map's end on
};

}  // namespace vintra
