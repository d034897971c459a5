// The ring of pending events: filled by the window system and the application, emptied from
// its head by ZetNextEvent only, in the order the events were put in.
#pragma once

#include <array>
#include <cstdint>

#include "zet/event.h"

namespace zet {

constexpr int queue_slots = 32;  // one slot stays empty: at most 31 events are pending

struct EventQueue {
    std::array<ZetEvent, queue_slots> ring{};
    int16_t head = 0;  // next record to take
    int16_t tail = 0;  // next record to fill

    bool empty() const { return head == tail; }
    int16_t pending() const;
    // Appends e; on a full queue writes the overflow message and drops e.
    void put_back(const ZetEvent& e);
    const ZetEvent& peek_head() const { return ring[head]; }
    // Whether an event of this type for this window is pending.
    bool holds(int16_t type, ZetWindow window) const;
    ZetEvent take_head();
};

}  // namespace zet
