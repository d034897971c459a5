#include "machine/front_ends/pointer_queue.h"

namespace machine {

void PointerQueue::move(int x, int y) {
    if (x == latest_.x && y == latest_.y) return;
    latest_.x = x;
    latest_.y = y;
    if (!pending_.empty() && !pending_.back().transition)
        pending_.back().state = latest_;
    else
        pending_.push_back({latest_, false});
}

void PointerQueue::button(uint8_t bit, bool down) {
    const uint8_t buttons = down ? uint8_t(latest_.buttons | bit) : uint8_t(latest_.buttons & ~bit);
    if (buttons == latest_.buttons) return;
    latest_.buttons = buttons;
    pending_.push_back({latest_, true});
    if (pending_.size() > limit) pending_.pop_front();
}

PointerSample PointerQueue::take() {
    uint8_t changed = 0;  // the buttons that changed in this reading
    while (!pending_.empty()) {
        const Step& step = pending_.front();
        const uint8_t flips = step.state.buttons ^ read_.buttons;
        // A second change of a button, or motion after a change, is for the next reading.
        if ((flips & changed) || (changed && !step.transition)) break;
        changed |= flips;
        read_ = step.state;
        pending_.pop_front();
    }
    return read_;
}

}  // namespace machine
