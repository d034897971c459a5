// A front end for tests: a pointer and keys the test sets, a count of presented frames and,
// when it shows the screen, the rows of the last present; `lost` reports a lost picture once. The
// pointer is `sample` as it stands at each poll or, with `from_host`, what the test reported to
// `host` as a host's front end does. The last title a program set is kept.
#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "machine/front_ends/front_end.h"

namespace machine {

class TestFrontEnd final : public FrontEnd {
  public:
    PointerSample sample;
    bool from_host = false;
    PointerQueue host;
    std::deque<int> pending_keys;  // handed to the key buffer at the next pump
    bool shift = false;            // a Shift key held, from the next pump on
    int presents = 0;
    bool screen = false;  // shows the screen
    std::vector<RowRun> presented_rows;
    bool cursor = false;
    std::string title;
    bool lost = false;

    bool has_pointer() const override { return true; }
    PointerSample pointer() override { return from_host ? host.take() : sample; }
    void pump(KeyBuffer& keys) override {
        for (int key : pending_keys) keys.put(key);
        pending_keys.clear();
        keys.shift = shift;
    }
    bool shows_screen() const override { return screen; }
    void present(const Frame& frame) override {
        ++presents;
        presented_rows.assign(frame.changed().begin(), frame.changed().end());
    }
    bool lost_picture() override { return std::exchange(lost, false); }
    void show_cursor(bool shown) override { cursor = shown; }
    void wait(std::chrono::steady_clock::time_point) override {}
    void set_title(const std::string& text) override { title = text; }
};

}  // namespace machine
