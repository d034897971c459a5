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

// Solid spans shorter than one store, out of the way of the longer ones: kept apart, they do
// not make the long path save registers it never uses.
[[gnu::noinline]] void fill_four_short(std::array<Plane, 4>& planes, uint32_t start, uint32_t n,
                                       const std::array<uint8_t, 4>& tiles) {
    for (int p = 0; p < 4; ++p) std::memset(planes[p].data() + start, tiles[p], n);
}

// Solid spans of all four planes at once, sixteen bytes a store: the spans of a drawing are
// short, where library calls cost more than the stores.
void fill_four(std::array<Plane, 4>& planes, uint32_t start, uint32_t n,
               const std::array<uint8_t, 4>& tiles) {
    if (n < 16) {
        fill_four_short(planes, start, n, tiles);
        return;
    }
    uint8_t* d0 = planes[0].data() + start;
    uint8_t* d1 = planes[1].data() + start;
    uint8_t* d2 = planes[2].data() + start;
    uint8_t* d3 = planes[3].data() + start;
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

// A patterned span of all four planes in one pass, read-modify-write: byte by byte up to a
// 16-byte boundary, then sixteen bytes of each plane a step, then the rest byte by byte.
[[gnu::noinline]] void read_modify_write_four(std::array<Plane, 4>& planes, uint32_t start,
                                              uint32_t n, const std::array<uint8_t, 4>& tiles,
                                              uint8_t mask) {
    std::array<uint8_t*, 4> d{planes[0].data() + start, planes[1].data() + start,
                              planes[2].data() + start, planes[3].data() + start};
    auto bytes = [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to; ++i)
            for (int p = 0; p < 4; ++p) d[p][i] = read_modify_write(d[p][i], tiles[p], mask);
    };
    uint32_t head = std::min<uint32_t>(n, uint32_t(-reinterpret_cast<uintptr_t>(d[0]) & 15));
    bytes(0, head);
    const Bytes16 keep = Bytes16{} + uint8_t(~mask);
    std::array<Bytes16, 4> set;
    for (int p = 0; p < 4; ++p) set[p] = Bytes16{} + uint8_t(tiles[p] & mask);
    uint32_t i = head;
    for (; i + 16 <= n; i += 16) {
        // All four reads before the writes, as in the byte write.
        std::array<Bytes16, 4> v;
        for (int p = 0; p < 4; ++p) std::memcpy(&v[p], d[p] + i, 16);
        for (int p = 0; p < 4; ++p) {
            v[p] = (v[p] & keep) | set[p];
            std::memcpy(d[p] + i, &v[p], 16);
        }
    }
    bytes(i, n);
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

void Machine::grcg_write_general(uint16_t offset, uint8_t mask) {
    State& s = *state_;
    if (s.mouse.shown()) ++s.bracket_violations;
    if (!s.grcg.on()) {
        ++s.bracket_violations;
        s.planes[0][offset & offset_mask] = mask;
        s.screen_changed = true;
        return;
    }
    grcg_apply(offset, mask);
}

namespace {

// Every fill but the solid one of all four planes without a wrap.
void fill_general(State& s, uint32_t start, uint8_t mask, uint16_t count) {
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

void Machine::grcg_fill_general(uint16_t offset, uint8_t mask, uint16_t count) {
    State& s = *state_;
    if (s.mouse.shown()) ++s.bracket_violations;
    if (count == 0) return;
    s.screen_changed = true;
    uint32_t start = offset & offset_mask;
    bool tile_write_all = (s.grcg.mode & 0xcf) == 0x80;
    if (tile_write_all && start + count <= plane_bytes) {
        fill_four_planes(s.planes, start, count, s.grcg.tile, 0xff);  // the tiles whole
        return;
    }
    fill_general(s, start, mask, count);
}

void Machine::fill_four_planes(std::array<Plane, 4>& planes, uint32_t start, uint32_t count,
                               const std::array<uint8_t, 4>& tiles, uint8_t mask) {
    if (mask == 0xff)
        fill_four(planes, start, count, tiles);
    else
        read_modify_write_four(planes, start, count, tiles, mask);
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
