#include "zet/event_queue.h"

#include <cstdio>

namespace zet {

int16_t EventQueue::pending() const {
    int n = tail - head;
    return int16_t(n < 0 ? n + queue_slots : n);
}

void EventQueue::put_back(const ZetEvent& e) {
    int16_t next = int16_t((tail + 1) % queue_slots);
    if (next == head) {
        // Writing the slot would make the full queue read as empty: the new event is dropped
        // and the 31 pending ones stay.
        std::fputs("Zet error: _ZetPutBackEvent : overflow!\n", stderr);
        return;
    }
    ring[tail] = e;
    tail = next;
}

bool EventQueue::holds(int16_t type, ZetWindow window) const {
    for (int16_t i = head; i != tail; i = int16_t((i + 1) % queue_slots))
        if (ring[i].type == type && ring[i].window == window) return true;
    return false;
}

ZetEvent EventQueue::take_head() {
    ZetEvent e = ring[head];
    head = int16_t((head + 1) % queue_slots);
    return e;
}

}  // namespace zet
