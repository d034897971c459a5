// A front end for tests: a pointer and keys the test sets, and a count of presented frames.
// The pointer is `sample` as it stands at each poll or, with `from_host`, what the test
// reported to `host` as a host's front end does.
#pragma once

#include <deque>

#include "machine/front_end.h"

namespace machine {

class TestFrontEnd final : public FrontEnd {
  public:
    PointerSample sample;
    bool from_host = false;
    PointerQueue host;
    std::deque<int> pending_keys;  // handed to the key buffer at the next pump
    int presents = 0;

    bool has_pointer() const override { return true; }
    PointerSample pointer() override { return from_host ? host.take() : sample; }
    void pump(KeyBuffer& keys) override {
        for (int key : pending_keys) keys.put(key);
        pending_keys.clear();
    }
    void present(const Machine&) override { ++presents; }
    void wait(std::chrono::steady_clock::time_point) override {}
};

}  // namespace machine
