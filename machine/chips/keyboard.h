// The console key buffer, and the Shift keys' state, that the front end or the input script fill.
#pragma once

#include <deque>

namespace machine {

// PC-9801 key codes that are not plain characters.
enum KeyCode : int {
    key_backspace = 8,
    key_enter = 13,
    key_escape = 27,
    key_ctrl_d = 4,  // Delete
    key_left = 0x1d,
    key_right = 0x1c,
    key_up = 0x1e,
    key_down = 0x1f,
};

struct KeyBuffer {
    std::deque<int> keys;
    bool shift = false;  // a Shift key is held, as the keyboard BIOS's shift state tells

    void put(int key) { keys.push_back(key); }
    bool empty() const { return keys.empty(); }
    int take() {
        int key = keys.front();
        keys.pop_front();
        return key;
    }
};

}  // namespace machine
