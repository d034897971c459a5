// The console key buffer that the front end or the input script fills.
#pragma once

#include <deque>

namespace machine {

struct KeyBuffer {
    std::deque<int> keys;

    void put(int key) { keys.push_back(key); }
    bool empty() const { return keys.empty(); }
    int take() {
        int key = keys.front();
        keys.pop_front();
        return key;
    }
};

}  // namespace machine
