/*
 * Finds the plane or packed-screen byte behind a physical address by testing it against each
 * window in turn; the screen mode shown decides which set of windows counts.
 */
#include "machine/chips/memory_map.h"

namespace machine {
namespace {

constexpr uint32_t segment_base(uint16_t segment) {
    return uint32_t(segment) << 4;
}

MemoryTarget planes_at(uint32_t address) {
    for (int p = 0; p < int(plane_segments.size()); ++p) {
        const uint32_t base = segment_base(plane_segments[p]);
        if (address >= base && address - base < uint32_t(plane_bytes))
            return {MemoryTarget::Kind::plane, p, address - base};
    }
    return {};
}

MemoryTarget packed_at(const PackedScreen& packed, uint32_t address) {
    using Kind = MemoryTarget::Kind;
    for (int w = 0; w < int(bank_windows.size()); ++w) {
        if (address < bank_windows[w] || address - bank_windows[w] >= bank_bytes) continue;
        if (!packed.windows_open()) return {};
        // With bank 7 in the window at A8000h the offset starts at 229,376, so AE800h, 26,624
        // bytes in, is the first address to reach nothing.
        const auto offset = packed.bank_offset(w, address);
        return offset ? MemoryTarget{Kind::packed, 0, *offset} : MemoryTarget{};
    }
    // Not subject to windows_open(), so the register that reopens the windows stays reachable; the
    // offset is the whole address, the form register_at matches.
    if (address >= packed_registers && address - packed_registers < bank_bytes)
        return {Kind::packed_register, 0, address};
    if (address >= linear_window && address - linear_window < packed_bytes && packed.linear_open())
        return {Kind::packed, 0, address - linear_window};
    return {};
}

}  // namespace

MemoryTarget decode_memory(const Chips& chips, uint32_t address) {
    if (chips.crt.screen() == ScreenMode::colours256) return packed_at(chips.packed, address);
    return planes_at(address);
}

}  // namespace machine
