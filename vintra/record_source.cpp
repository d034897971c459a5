#include "vintra/record_source.h"

#include <algorithm>
#include <cstring>

namespace vintra {

RecordSource::RecordSource(std::FILE* in, bool map) : in_(in) {
    if (!map) return;
    map_.emplace(in);
    if (!map_->data()) map_.reset();
}

RecordSource::~RecordSource() {
    if (map_ && !past_map_) {
        ::fseeko(in_, map_->start() + off_t(std::min(taken_, map_->intact())), SEEK_SET);
    }
}

RecordSource::Block RecordSource::next(Vintra& v, uint8_t* block, std::size_t bytes) {
    const std::size_t from = taken_;
    const std::size_t in_map = map_ ? std::min(bytes, map_->size() - taken_) : 0;
    taken_ += in_map;
    if (map_ && in_map == bytes) return {map_->data() + from, bytes, 0, from, bytes};
    const uint32_t carried = v.input.carried;
    std::copy(v.record.begin(), v.record.begin() + carried, block);
    v.input.carried = 0;
    if (in_map > 0) std::memcpy(block + carried, map_->data() + from, in_map);
    if (map_ && !past_map_) {
        ::fseeko(in_, map_->start() + off_t(map_->size()), SEEK_SET);
        past_map_ = true;
    }
    const std::size_t read = std::fread(block + carried + in_map, 1, bytes - carried - in_map, in_);
    return {block, carried + in_map + read, carried, from, in_map};
}

std::size_t RecordSource::settle(const Block& b) const {
    if (b.mapped == 0) return b.got;
    const std::size_t intact = map_->intact();
    if (intact >= b.from + b.mapped) return b.got;
    return b.before + (intact > b.from ? intact - b.from : 0);
}

}  // namespace vintra
