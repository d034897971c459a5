// A record of the window table and the display record.
#pragma once

#include <cstdint>

#include "zet/backing_store.h"

namespace zet {

constexpr int window_count = 16;
constexpr int16_t root_window = 0;
constexpr int16_t title_bar_height = 8;  // the checkered bar of a frame, above its client

// Window kinds.
constexpr uint8_t window_free = 0;
constexpr uint8_t window_in_use = 1;
constexpr uint8_t window_client = 2;  // the client of a frame: closing it closes the frame too

struct Window {
    uint8_t kind = window_free;
    uint8_t parent = 0;            // the frame's number for a client, else the root
    int8_t stacking_position = 0;  // index in the stacking array; -1 once closed
    uint8_t frame = 0;             // 1: drawn, moved and handled by the window manager
    uint16_t event_mask = 0;
    int16_t x = 0, y = 0;  // screen position of the top-left pixel
    int16_t width = 0, height = 0;
    BackingStore backing;  // the area under the window, when it has one

    bool contains(int16_t px, int16_t py) const {
        return x <= px && px < x + width && y <= py && py < y + height;
    }
};

// The display record, whose address is the display handle; nothing reads its fields.
struct ZetDisplay {
    const char* name = "zet";
    int16_t words[3] = {1, 1, 1};
    const char* display_name = ":0.0";
};

}  // namespace zet
