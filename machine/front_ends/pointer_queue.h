// The host pointer as the machine's mouse driver hands it to the program's polls.
//
// A front end reports every motion and every button transition of the host as it comes; each
// poll then takes one reading. No transition is lost: a button changes at most once a reading,
// so a press and a release that both come between two polls are seen by the next poll as down
// and by the one after as up, and two quick clicks make two. Motion is merged, and a transition
// is read at the place where it happened.
#pragma once

#include <cstdint>
#include <deque>

namespace machine {

struct PointerSample {
    int x = 0, y = 0;     // screen pixels
    uint8_t buttons = 0;  // bit 0 left, bit 1 right
    bool operator==(const PointerSample&) const = default;
};

class PointerQueue {
  public:
    // Transitions kept for readings still to come; a program that stops polling for longer
    // loses the oldest, and its next readings catch up with the host.
    static constexpr std::size_t limit = 256;

    void move(int x, int y);
    void button(uint8_t bit, bool down);
    // The reading of one poll.
    PointerSample take();
    // The host's pointer after everything reported so far.
    const PointerSample& latest() const { return latest_; }

  private:
    struct Step {
        PointerSample state;  // the pointer after this step
        bool transition;      // a button changed (else the pointer only moved)
    };
    std::deque<Step> pending_;
    PointerSample read_;  // the last reading taken
    PointerSample latest_;
};

}  // namespace machine
