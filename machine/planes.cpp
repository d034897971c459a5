// The graphics planes and the GRCG's writes into them.
#include <algorithm>
#include <cstring>

#include "machine/machine.h"
#include "machine/state.h"

namespace machine {
namespace {

constexpr uint32_t offset_mask = plane_bytes - 1;

uint8_t read_modify_write(uint8_t dst, uint8_t tile, uint8_t mask) {
    return uint8_t((dst & ~mask) | (tile & mask));
}

using Bytes16 = uint8_t __attribute__((vector_size(16)));

// Solid spans of all four planes at once, sixteen bytes a store: the spans of a drawing are
// short, where library calls cost more than the stores.
void fill_four(std::array<Plane, 4>& planes, uint32_t start, uint32_t n,
               const std::array<uint8_t, 4>& tiles) {
    uint8_t* d0 = planes[0].data() + start;
    uint8_t* d1 = planes[1].data() + start;
    uint8_t* d2 = planes[2].data() + start;
    uint8_t* d3 = planes[3].data() + start;
    if (n < 16) {
        for (uint32_t i = 0; i < n; ++i) {
            d0[i] = tiles[0];
            d1[i] = tiles[1];
            d2[i] = tiles[2];
            d3[i] = tiles[3];
        }
        return;
    }
    Bytes16 t0 = Bytes16{} + tiles[0], t1 = Bytes16{} + tiles[1];
    Bytes16 t2 = Bytes16{} + tiles[2], t3 = Bytes16{} + tiles[3];
    auto store = [](uint8_t* at, Bytes16 v) { std::memcpy(at, &v, 16); };
    // A head and a tail store, and aligned stores between them, so that only the two ends can
    // straddle a cache line. The planes lie 32 KB apart, so one alignment serves all four.
    store(d0, t0);
    store(d1, t1);
    store(d2, t2);
    store(d3, t3);
    uint32_t first_aligned = uint32_t(-reinterpret_cast<uintptr_t>(d0) & 15);
    for (uint32_t i = first_aligned; i + 16 <= n; i += 16) {
        store(d0 + i, t0);
        store(d1 + i, t1);
        store(d2 + i, t2);
        store(d3 + i, t3);
    }
    store(d0 + n - 16, t0);
    store(d1 + n - 16, t1);
    store(d2 + n - 16, t2);
    store(d3 + n - 16, t3);
}

// A span of one plane through the GRCG; `run` never crosses the end of the plane.
void fill_run(uint8_t* dst, uint32_t run, uint8_t tile, uint8_t mask, bool rmw) {
    if (!rmw || mask == 0xff) {
        std::memset(dst, tile, run);
        return;
    }
    uint8_t keep = uint8_t(~mask), set = uint8_t(tile & mask);
    for (uint32_t i = 0; i < run; ++i) dst[i] = uint8_t((dst[i] & keep) | set);
}

}  // namespace

void Machine::plane_access() {
    plane_service();
    if (state_->mouse.shown()) [[unlikely]]
        ++state_->bracket_violations;
}

// One byte through the GRCG: in read-modify-write mode the byte is a mask over the tiles, in
// tile-write mode the tiles are written whole.
void Machine::grcg_apply(uint32_t offset, uint8_t mask) {
    State& s = *state_;
    offset &= offset_mask;
    const Grcg& g = s.grcg;
    s.screen_changed = true;
    if ((g.mode & 0x4f) == 0x40) {
        // Read-modify-write on all four planes, the drawing case. The planes lie 32 KB apart,
        // so all four bytes are read before any is written: a read behind a write to the same
        // offset of another plane would wait for it.
        uint8_t b0 = s.planes[0][offset], b1 = s.planes[1][offset];
        uint8_t b2 = s.planes[2][offset], b3 = s.planes[3][offset];
        s.planes[0][offset] = read_modify_write(b0, g.tile[0], mask);
        s.planes[1][offset] = read_modify_write(b1, g.tile[1], mask);
        s.planes[2][offset] = read_modify_write(b2, g.tile[2], mask);
        s.planes[3][offset] = read_modify_write(b3, g.tile[3], mask);
        return;
    }
    for (int p = 0; p < 4; ++p) {
        if (!g.plane_enabled(p)) continue;
        uint8_t& dst = s.planes[p][offset];
        dst = g.read_modify_write() ? read_modify_write(dst, g.tile[p], mask) : g.tile[p];
    }
}

uint8_t Machine::vram_read(int plane, uint16_t offset) {
    plane_access();
    return state_->planes[plane & 3][offset & offset_mask];
}

void Machine::vram_write(int plane, uint16_t offset, uint8_t value) {
    plane_access();
    if (state_->grcg.on()) {
        grcg_apply(offset, value);
        return;
    }
    state_->planes[plane & 3][offset & offset_mask] = value;
    state_->screen_changed = true;
}

void Machine::grcg_write(uint16_t offset, uint8_t mask) {
    plane_access();
    State& s = *state_;
    if (!s.grcg.on()) [[unlikely]] {
        ++s.bracket_violations;
        s.planes[0][offset & offset_mask] = mask;
        s.screen_changed = true;
        return;
    }
    grcg_apply(offset, mask);
}

namespace {

// Every fill but the solid one of all four planes without a wrap.
[[gnu::noinline]] void fill_general(State& s, uint32_t start, uint8_t mask, uint16_t count) {
    // Both kinds of write give the same result when repeated, so a span longer than the plane
    // is a span of the whole plane; a span past the end goes on at the plane's start.
    uint32_t total = std::min<uint32_t>(count, plane_bytes);
    uint32_t first_run = std::min<uint32_t>(total, plane_bytes - start);
    uint32_t wrapped = total - first_run;
    const Grcg& g = s.grcg;
    if (!g.on()) {
        ++s.bracket_violations;
        std::memset(s.planes[0].data() + start, mask, first_run);
        std::memset(s.planes[0].data(), mask, wrapped);
        return;
    }
    bool rmw = g.read_modify_write();
    for (int p = 0; p < 4; ++p) {
        if (!g.plane_enabled(p)) continue;
        fill_run(s.planes[p].data() + start, first_run, g.tile[p], mask, rmw);
        if (wrapped) fill_run(s.planes[p].data(), wrapped, g.tile[p], mask, rmw);
    }
}

}  // namespace

void Machine::grcg_fill(uint16_t offset, uint8_t mask, uint16_t count) {
    plane_access();
    State& s = *state_;
    if (count == 0) return;
    s.screen_changed = true;
    uint32_t start = offset & offset_mask;
    bool solid = (s.grcg.mode & 0xcf) == 0x80 || ((s.grcg.mode & 0xcf) == 0xc0 && mask == 0xff);
    if (solid && start + count <= plane_bytes) [[likely]] {
        fill_four(s.planes, start, count, s.grcg.tile);
        return;
    }
    fill_general(s, start, mask, count);
}

void Machine::vram_copy_out(int plane, uint16_t offset, uint8_t* dst, uint16_t count) {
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
