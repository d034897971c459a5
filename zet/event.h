// The event record of the window system, with X's event numbers and mask bits.
#pragma once

#include <array>
#include <cstdint>

namespace zet {

using ZetWindow = int16_t;  // 0 to 15, 0 the root window; negative reports a failure

// Event types.
constexpr int16_t NoEvent = 0;
constexpr int16_t ButtonPress = 4;
constexpr int16_t ButtonRelease = 5;
constexpr int16_t MotionNotify = 6;
constexpr int16_t Expose = 12;
constexpr int16_t ConfigureNotify = 22;
constexpr int16_t Rebacking = 129;  // internal: the window saves its area again

// Event mask bits.
constexpr uint16_t ButtonPressMask = 0x0004;
constexpr uint16_t ButtonReleaseMask = 0x0008;
constexpr uint16_t PointerMotionMask = 0x0040;
constexpr uint16_t ButtonMotionMask = 0x2000;
constexpr uint16_t ExposureMask = 0x8000;

struct ZetEvent {
    int16_t type = NoEvent;
    ZetWindow window = 0;
    // Pointer events: detail (button 1 left, 2 right), x, y relative to the window under the
    // pointer. Expose: x, y, width, height. ConfigureNotify: the new screen x, y.
    std::array<int16_t, 4> word{};

    int16_t& detail() { return word[0]; }
    int16_t& x() { return word[1]; }
    int16_t& y() { return word[2]; }
    int16_t detail() const { return word[0]; }
    int16_t x() const { return word[1]; }
    int16_t y() const { return word[2]; }
    // Expose: the area's width; 0 asks for the whole window.
    int16_t expose_width() const { return word[2]; }
    // ConfigureNotify: the window's new screen position.
    int16_t screen_x() const { return word[0]; }
    int16_t screen_y() const { return word[1]; }
};
static_assert(sizeof(ZetEvent) == 12);

// The record of an Expose, x and y the area's corner inside the window.
constexpr ZetEvent expose_event(ZetWindow w, int16_t x, int16_t y, int16_t width, int16_t height) {
    return ZetEvent{Expose, w, {x, y, width, height}};
}

constexpr ZetEvent configure_event(ZetWindow w, int16_t screen_x, int16_t screen_y) {
    return ZetEvent{ConfigureNotify, w, {screen_x, screen_y, 0, 0}};
}

}  // namespace zet
