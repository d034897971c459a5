// The graphics planes and the GRCG's writes into them.
#include <algorithm>
#include <cstring>

#include "machine/machine.h"
#include "machine/state.h"

namespace machine {
namespace {

constexpr uint32_t offset_mask = plane_bytes - 1;

}  // namespace

void Machine::plane_access() {
    if (state_->mouse.shown()) ++state_->bracket_violations;
}

// One byte through the GRCG: in read-modify-write mode the byte is a mask over the tiles, in
// tile-write mode the tiles are written whole.
void Machine::grcg_apply(uint32_t offset, uint8_t mask) {
    State& s = *state_;
    offset &= offset_mask;
    bool rmw = s.grcg.read_modify_write();
    for (int p = 0; p < 4; ++p) {
        if (!s.grcg.plane_enabled(p)) continue;
        uint8_t& dst = s.planes[p][offset];
        dst = rmw ? uint8_t((dst & ~mask) | (s.grcg.tile[p] & mask)) : s.grcg.tile[p];
    }
    s.screen_changed = true;
}

uint8_t Machine::vram_read(int plane, uint16_t offset) {
    service();
    plane_access();
    return state_->planes[plane & 3][offset & offset_mask];
}

void Machine::vram_write(int plane, uint16_t offset, uint8_t value) {
    service();
    plane_access();
    if (state_->grcg.on()) {
        grcg_apply(offset, value);
        return;
    }
    state_->planes[plane & 3][offset & offset_mask] = value;
    state_->screen_changed = true;
}

void Machine::grcg_write(uint16_t offset, uint8_t mask) {
    service();
    plane_access();
    if (!state_->grcg.on()) {
        ++state_->bracket_violations;
        state_->planes[0][offset & offset_mask] = mask;
        state_->screen_changed = true;
        return;
    }
    grcg_apply(offset, mask);
}

void Machine::grcg_fill(uint16_t offset, uint8_t mask, uint16_t count) {
    service();
    plane_access();
    State& s = *state_;
    if (count == 0) return;
    s.screen_changed = true;
    uint32_t start = offset & offset_mask;
    // The span is filled in at most two runs: up to the end of the plane, then from its start.
    // Both kinds of write give the same result when repeated, so a span longer than the plane
    // is a span of the whole plane.
    uint32_t total = std::min<uint32_t>(count, plane_bytes);
    uint32_t first_run = std::min<uint32_t>(total, plane_bytes - start);
    uint32_t runs[2][2] = {{start, first_run}, {0, total - first_run}};
    if (!s.grcg.on()) {
        ++s.bracket_violations;
        for (auto [at, length] : runs) std::memset(s.planes[0].data() + at, mask, length);
        return;
    }
    bool rmw = s.grcg.read_modify_write();
    for (int p = 0; p < 4; ++p) {
        if (!s.grcg.plane_enabled(p)) continue;
        uint8_t tile = s.grcg.tile[p];
        for (auto [at, length] : runs) {
            uint8_t* dst = s.planes[p].data() + at;
            if (!rmw || mask == 0xff) {
                std::memset(dst, tile, length);
                continue;
            }
            uint8_t keep = uint8_t(~mask), set = uint8_t(tile & mask);
            for (uint32_t i = 0; i < length; ++i) dst[i] = uint8_t((dst[i] & keep) | set);
        }
    }
}

void Machine::vram_copy_out(int plane, uint16_t offset, uint8_t* dst, uint16_t count) {
    service();
    plane_access();
    const Plane& source = state_->planes[plane & 3];
    uint32_t start = offset & offset_mask;
    if (start + count <= plane_bytes) {  // one block copy unless the run wraps
        std::memcpy(dst, source.data() + start, count);
        return;
    }
    for (uint32_t i = 0; i < count; ++i) dst[i] = source[(offset + i) & offset_mask];
}

void Machine::vram_copy_in(int plane, uint16_t offset, const uint8_t* src, uint16_t count) {
    service();
    plane_access();
    Plane& target = state_->planes[plane & 3];
    uint32_t start = offset & offset_mask;
    if (start + count <= plane_bytes)
        std::memcpy(target.data() + start, src, count);
    else
        for (uint32_t i = 0; i < count; ++i) target[(offset + i) & offset_mask] = src[i];
    state_->screen_changed = true;
}

}  // namespace machine
