// The Machine's graphics memory at physical addresses and the linear window's bulk calls.
#include <algorithm>
#include <cstring>
#include <vector>

#include "machine/chips/memory_map.h"
#include "machine/host/machine.h"
#include "machine/host/state.h"

namespace machine {
namespace {

// The part of [address, address + count) of the linear window that the packed screen holds:
// `count` bytes from screen offset `offset`, `skip` bytes into the span.
struct Clip {
    uint32_t skip = 0, offset = 0, count = 0;
    bool whole = false;  // the screen holds all of the span
};

bool linear_open(const State& s) {
    return s.crt.screen() == ScreenMode::colours256 && s.packed.linear_open();
}

Clip clip(bool open, uint64_t address, uint32_t count) {
    if (count == 0) return {0, 0, 0, true};
    const uint64_t start = std::max<uint64_t>(address, linear_window);
    const uint64_t end =
        std::min<uint64_t>(address + count, uint64_t(linear_window) + packed_bytes);
    if (!open || start >= end) return {};
    Clip c{uint32_t(start - address), uint32_t(start - linear_window), uint32_t(end - start)};
    c.whole = c.count == count;
    return c;
}

// Whether the screen holds all of `rows` rows of `width` bytes from `address`: it holds the
// first and the last whole.
bool rect_inside(bool open, uint32_t address, uint32_t width, uint32_t rows) {
    return rows == 0 ||
           (clip(open, address, width).whole &&
            clip(open, uint64_t(address) + uint64_t(rows - 1) * packed_row_bytes, width).whole);
}

// Calls `row(r, clip)` for each of `rows` rows of `width` bytes from `address`, a row 640 bytes
// below the one before; returns whether the screen held all of them. A rectangle all on the
// screen, the common case, takes no clip of its rows.
template <class Row>
bool each_row(const State& s, uint32_t address, uint32_t width, uint32_t rows, Row&& row) {
    const bool open = linear_open(s);
    if (width > 0 && rect_inside(open, address, width, rows)) {
        for (uint32_t r = 0; r < rows; ++r)
            row(r, Clip{0, address - linear_window + r * packed_row_bytes, width, true});
        return true;
    }
    bool whole = true;
    for (uint32_t r = 0; r < rows; ++r) {
        const Clip c = clip(open, uint64_t(address) + uint64_t(r) * packed_row_bytes, width);
        whole = whole && c.whole;
        row(r, c);
    }
    return whole;
}

}  // namespace

ScreenMode Machine::screen_mode() const {
    return state_->crt.screen();
}

uint32_t Machine::unmapped_memory_accesses() const {
    return state_->unmapped_memory_accesses;
}

uint8_t Machine::memory_read(uint32_t address) {
    plane_service();
    State& s = *state_;
    const MemoryTarget t = decode_memory(s, address);
    using Kind = MemoryTarget::Kind;
    if (t.kind == Kind::plane || t.kind == Kind::packed) {
        if (s.mouse.shown()) [[unlikely]]
            ++s.bracket_violations;
        return t.kind == Kind::plane ? s.planes.byte(t.plane, t.offset)
                                     : s.packed.pixels.bytes()[t.offset];
    }
    if (t.kind == Kind::packed_register)
        if (const auto value = s.packed.read_register(address)) return *value;
    ++s.unmapped_memory_accesses;
    return 0xff;
}

void Machine::memory_write(uint32_t address, uint8_t value) {
    plane_service();
    State& s = *state_;
    const MemoryTarget t = decode_memory(s, address);
    using Kind = MemoryTarget::Kind;
    switch (t.kind) {
        case Kind::plane:
        case Kind::packed:
            if (s.mouse.shown()) [[unlikely]]
                ++s.bracket_violations;
            if (t.kind == Kind::plane) {
                plane_store(t.plane, t.offset, value);
                return;
            }
            s.packed.pixels.bytes()[t.offset] = value;
            s.packed.wrote(t.offset, 1);
            s.screen_changed = true;
            return;
        case Kind::packed_register:
            if (s.packed.write_register(address, value)) return;
            break;
        case Kind::nothing:
            break;
    }
    ++s.unmapped_memory_accesses;
}

void Machine::linear_read(uint32_t address, uint8_t* dst, uint32_t count) {
    plane_access();
    if (!read_linear_rows(address, count, 1, dst)) ++state_->unmapped_memory_accesses;
}

void Machine::linear_write(uint32_t address, const uint8_t* src, uint32_t count) {
    plane_access();
    if (!write_linear_rows(address, count, 1, src)) ++state_->unmapped_memory_accesses;
}

void Machine::linear_fill(uint32_t address, uint8_t value, uint32_t count) {
    plane_access();
    if (!fill_linear_rows(address, count, 1, value)) ++state_->unmapped_memory_accesses;
}

void Machine::linear_read_rect(uint32_t address, uint32_t width, uint32_t rows, uint8_t* dst) {
    plane_accesses(rows);
    if (!read_linear_rows(address, width, rows, dst)) ++state_->unmapped_memory_accesses;
}

void Machine::linear_write_rect(uint32_t address, uint32_t width, uint32_t rows,
                                const uint8_t* src) {
    plane_accesses(rows);
    if (!write_linear_rows(address, width, rows, src)) ++state_->unmapped_memory_accesses;
}

void Machine::linear_fill_rect(uint32_t address, uint32_t width, uint32_t rows, uint8_t value) {
    plane_accesses(rows);
    if (!fill_linear_rows(address, width, rows, value)) ++state_->unmapped_memory_accesses;
}

// Rows of at most a screen row each, all on the screen, move in place: from the top when the
// copy goes up, from the bottom when it goes down, so that no row is overwritten before it is
// read. Anything else goes through a buffer, with the edges' rules of a read and a write.
void Machine::linear_copy_rect(uint32_t from, uint32_t to, uint32_t width, uint32_t rows) {
    plane_accesses(rows);
    State& s = *state_;
    const bool open = linear_open(s);
    if (width <= packed_row_bytes && rect_inside(open, from, width, rows) &&
        rect_inside(open, to, width, rows)) {
        uint8_t* pixels = s.packed.pixels.bytes().data();
        for (uint32_t i = 0; i < rows; ++i) {
            const uint32_t r = to > from ? rows - 1 - i : i;
            const uint32_t src = from - linear_window + r * packed_row_bytes;
            const uint32_t dst = to - linear_window + r * packed_row_bytes;
            std::memmove(pixels + dst, pixels + src, width);
            s.packed.wrote(dst, width);
        }
        s.screen_changed = true;
        return;
    }
    std::vector<uint8_t> buffer(std::size_t(width) * rows);
    const bool read_whole = read_linear_rows(from, width, rows, buffer.data());
    if (!(write_linear_rows(to, width, rows, buffer.data()) && read_whole))
        ++s.unmapped_memory_accesses;
}

bool Machine::read_linear_rows(uint32_t address, uint32_t width, uint32_t rows, uint8_t* dst) {
    const uint8_t* pixels = state_->packed.pixels.bytes().data();
    return each_row(*state_, address, width, rows, [&](uint32_t r, const Clip& c) {
        uint8_t* out = dst + std::size_t(r) * width;
        if (!c.whole) std::memset(out, 0xff, width);
        std::memcpy(out + c.skip, pixels + c.offset, c.count);
    });
}

bool Machine::write_linear_rows(uint32_t address, uint32_t width, uint32_t rows,
                                const uint8_t* src) {
    State& s = *state_;
    uint8_t* pixels = s.packed.pixels.bytes().data();
    s.screen_changed = true;
    return each_row(s, address, width, rows, [&](uint32_t r, const Clip& c) {
        std::memcpy(pixels + c.offset, src + std::size_t(r) * width + c.skip, c.count);
        s.packed.wrote(c.offset, c.count);
    });
}

bool Machine::fill_linear_rows(uint32_t address, uint32_t width, uint32_t rows, uint8_t value) {
    State& s = *state_;
    uint8_t* pixels = s.packed.pixels.bytes().data();
    s.screen_changed = true;
    return each_row(s, address, width, rows, [&](uint32_t, const Clip& c) {
        std::memset(pixels + c.offset, value, c.count);
        s.packed.wrote(c.offset, c.count);
    });
}

}  // namespace machine
