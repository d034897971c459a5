#include "machine/front_ends/front_end_sdl.h"
#include "machine/host/machine.h"
#include "machine/host/state.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "machine/chips/frame.h"
#include "machine/chips/keyboard.h"
#include "machine/chips/ports.h"

namespace {

using machine::KeyBuffer;

// The sdl front end on SDL's dummy video driver: a real window and renderer without a display,
// fed with events pushed into SDL's queue.
// The front end's window, the only one there is.
SDL_Window* the_window() {
    for (uint32_t id = 1; id < 64; ++id)
        if (SDL_Window* window = SDL_GetWindowFromID(id)) return window;
    return nullptr;
}
uint32_t window_id() {
    return SDL_GetWindowID(the_window());
}

class SdlFrontEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        machine::FrontEndOptions config;
        config.scale = 2;
        std::string error;
        front_end = machine::make_sdl(config, error);
        // The dummy display is 1024 x 768; a window of 1280 x 800 would not fit it.
        SDL_SetWindowSize(the_window(), 1280, 800);
        ASSERT_TRUE(front_end) << error;
        front_end->pump(keys);  // what the window's start queued
        keys.keys.clear();
    }

    static void push_key(SDL_Keycode key, uint16_t mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
    static void push_text(const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, text, sizeof e.text.text);
        SDL_PushEvent(&e);
    }
    // Window pixels; the front end maps them to screen pixels.
    static void push_motion(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = window_id();
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
    }
    static void push_button(uint8_t button, bool down, int x, int y) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = window_id();
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    std::vector<int> taken_keys() {
        front_end->pump(keys);
        std::vector<int> out;
        while (!keys.empty()) out.push_back(keys.take());
        return out;
    }

    std::unique_ptr<machine::FrontEnd> front_end;
    KeyBuffer keys;
};

TEST_F(SdlFrontEnd, HostKeysBecomePc9801Codes) {
    push_key(SDLK_RETURN);
    push_key(SDLK_ESCAPE);
    push_key(SDLK_BACKSPACE);
    push_key(SDLK_DELETE);
    push_key(SDLK_LEFT);
    push_key(SDLK_RIGHT);
    push_key(SDLK_UP);
    push_key(SDLK_DOWN);
    push_key(SDLK_c, KMOD_LCTRL);
    push_key(SDLK_z, KMOD_RCTRL);
    push_key(SDLK_y, KMOD_LCTRL);
    push_key(SDLK_z, KMOD_LCTRL | KMOD_LSHIFT);  // the other redo key, as Ctrl+Y
    push_key(SDLK_s, KMOD_LCTRL);
    push_key(SDLK_a);  // a plain letter comes as text, not as a key
    push_text("a.!");
    push_text("\xc3\xa9");  // not a character the machine knows
    EXPECT_EQ(taken_keys(), (std::vector<int>{13, 27, 8, 4, 0x1d, 0x1c, 0x1e, 0x1f, 3, 26, 25, 25,
                                              19, 'a', '.', '!'}));
}

TEST_F(SdlFrontEnd, ClosingTheWindowPutsEscape) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    EXPECT_EQ(taken_keys(), (std::vector<int>{27}));
}

TEST_F(SdlFrontEnd, TheMouseIsMappedToScreenPixelsWithItsTwoButtons) {
    push_motion(201, 99);
    front_end->pump(keys);
    EXPECT_EQ(front_end->pointer(), (machine::PointerSample{100, 49, 0}));
    push_button(SDL_BUTTON_LEFT, true, 202, 100);
    front_end->pump(keys);
    EXPECT_EQ(front_end->pointer(), (machine::PointerSample{101, 50, 1}));
    push_button(SDL_BUTTON_RIGHT, true, 202, 100);
    push_button(SDL_BUTTON_MIDDLE, true, 202, 100);
    front_end->pump(keys);
    EXPECT_EQ(front_end->pointer().buttons, 3);
    push_button(SDL_BUTTON_LEFT, false, 202, 100);
    front_end->pump(keys);
    EXPECT_EQ(front_end->pointer().buttons, 2);
    push_motion(5000, 5000);  // beyond the window: the screen's last pixel
    front_end->pump(keys);
    EXPECT_EQ(front_end->pointer().x, 639);
    EXPECT_EQ(front_end->pointer().y, 399);
    EXPECT_TRUE(front_end->has_pointer());
}

// xdotool's click, a touchpad tap: the press and the release come in one pump.
TEST_F(SdlFrontEnd, EveryButtonTransitionIsReadByAPollOfItsOwn) {
    push_button(SDL_BUTTON_LEFT, true, 40, 60);
    push_button(SDL_BUTTON_LEFT, false, 40, 60);
    push_button(SDL_BUTTON_RIGHT, true, 80, 60);
    push_button(SDL_BUTTON_RIGHT, false, 80, 60);
    front_end->pump(keys);
    EXPECT_EQ(front_end->pointer(), (machine::PointerSample{20, 30, 1}));
    EXPECT_EQ(front_end->pointer(), (machine::PointerSample{20, 30, 0}));
    EXPECT_EQ(front_end->pointer(), (machine::PointerSample{40, 30, 2}));
    EXPECT_EQ(front_end->pointer(), (machine::PointerSample{40, 30, 0}));
}

// The colour of one window pixel. The dummy driver has no graphics processor: the front end
// draws into the window's own pixels.
uint32_t window_pixel(int x, int y) {
    uint32_t pixel = 0;
    SDL_Surface* surface = SDL_GetWindowSurface(the_window());
    if (!surface || x < 0 || y < 0 || x >= surface->w || y >= surface->h) return 0xdeadbeef;
    const auto* at = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch +
                     x * surface->format->BytesPerPixel;
    SDL_ConvertPixels(1, 1, surface->format->format, at, surface->pitch, SDL_PIXELFORMAT_ARGB8888,
                      &pixel, 4);
    return pixel & 0xffffff;
}

// A machine whose colour 0 is a known grey and whose colour 15 is white, with a white box at
// screen (96..103, 50..59).
struct GreyScreen {
    GreyScreen() {
        m.outp(machine::port_palette_index, 0);
        for (uint16_t port :
             {machine::port_palette_green, machine::port_palette_red, machine::port_palette_blue})
            m.outp(port, 8);
        for (int y = 50; y < 60; ++y)
            for (int p = 0; p < 4; ++p)
                m.vram_write(p, uint16_t(machine::plane_offset(96, y)), 0xff);
    }
    machine::Machine m;
    machine::Frame frame;
};

// After a resize the window's pixels are new: the front end asks for the whole picture once,
// which keeps the largest whole scale that fits, centred on black, and the pointer still lands
// on the screen pixel under it.
TEST_F(SdlFrontEnd, AResizedWindowCentresThePictureAndMapsThePointer) {
    GreyScreen screen;
    screen.frame.update(screen.m.state());
    front_end->lost_picture();  // the window's first pixels
    front_end->present(screen.frame);
    EXPECT_EQ(window_pixel(2 * 100, 2 * 50), 0xffffffu);
    EXPECT_FALSE(front_end->lost_picture());

    SDL_SetWindowSize(the_window(), 1000, 700);  // scale 1 at (180, 150)
    front_end->pump(keys);
    EXPECT_TRUE(front_end->lost_picture());
    EXPECT_FALSE(front_end->lost_picture()) << "asked for once";
    screen.frame.forget();
    screen.frame.update(screen.m.state());
    front_end->present(screen.frame);
    EXPECT_EQ(window_pixel(5, 5), 0x000000u) << "the margin is black";
    EXPECT_EQ(window_pixel(180, 150), 0x888888u);
    EXPECT_EQ(window_pixel(180 + 96, 150 + 50), 0xffffffu);
    EXPECT_EQ(window_pixel(180 + 95, 150 + 50), 0x888888u);
    EXPECT_EQ(window_pixel(180 + 104, 150 + 59), 0x888888u);
    push_motion(180 + 100, 150 + 59);
    front_end->pump(keys);
    EXPECT_EQ(front_end->pointer(), (machine::PointerSample{100, 59, 0}));
    push_motion(10, 10);  // in the margin: the nearest screen pixel
    front_end->pump(keys);
    EXPECT_EQ(front_end->pointer(), (machine::PointerSample{0, 0, 0}));
}

// Only the rows a frame names are uploaded, and the window shows every row as it is.
TEST_F(SdlFrontEnd, ChangedRowsReachTheWindow) {
    GreyScreen screen;
    screen.frame.update(screen.m.state());
    front_end->present(screen.frame);
    for (int p = 0; p < 4; ++p)
        screen.m.vram_write(p, uint16_t(machine::plane_offset(0, 300)), 0xff);
    ASSERT_TRUE(screen.frame.update(screen.m.state()));
    ASSERT_EQ(screen.frame.changed().size(), 1u);
    front_end->present(screen.frame);
    EXPECT_EQ(window_pixel(2 * 3, 2 * 300), 0xffffffu);
    EXPECT_EQ(window_pixel(2 * 100, 2 * 55), 0xffffffu);
    EXPECT_EQ(window_pixel(2 * 3, 2 * 301), 0x888888u);
}

// The driver's arrow is the host's cursor, shown and hidden with the driver's; it is never
// drawn into the window.
TEST_F(SdlFrontEnd, TheDriversCursorIsTheHostsCursor) {
    GreyScreen screen;
    screen.frame.update(screen.m.state());
    push_motion(2 * 300, 2 * 200);
    front_end->show_cursor(true);
    front_end->pump(keys);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    front_end->present(screen.frame);
    EXPECT_EQ(window_pixel(2 * 301, 2 * 202), 0x888888u);
    EXPECT_EQ(window_pixel(2 * 300, 2 * 200), 0x888888u);

    front_end->show_cursor(false);
    front_end->pump(keys);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    // A hide and a show between two polls leave the host's cursor alone.
    front_end->show_cursor(true);
    front_end->show_cursor(false);
    front_end->pump(keys);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
}

// The window opens at the largest whole scale that fits the display (the dummy driver's is
// 1024 x 768), or at the one asked for, and never larger than the display.
struct Opening {
    int scale;
    int width, height;
};
class SdlWindowSize : public ::testing::TestWithParam<Opening> {};

TEST_P(SdlWindowSize, FitsTheDisplay) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    machine::FrontEndOptions config;
    config.scale = GetParam().scale;
    std::string error;
    auto front_end = machine::make_sdl(config, error);
    ASSERT_TRUE(front_end) << error;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowSize(the_window(), &w, &h);
    SDL_GetWindowPosition(the_window(), &x, &y);
    EXPECT_EQ(w, GetParam().width);
    EXPECT_EQ(h, GetParam().height);
    EXPECT_GE(x, 0);
    EXPECT_GE(y, 0);
    EXPECT_LE(x + w, 1024);
    EXPECT_LE(y + h, 768);
}
INSTANTIATE_TEST_SUITE_P(Scales, SdlWindowSize,
                         ::testing::Values(Opening{0, 640, 400}, Opening{1, 640, 400},
                                           Opening{2, 1024, 768}, Opening{3, 1024, 768}));

// Without a display SDL falls back to a driver that shows nothing; a window there would wait
// for an Escape no one can give, so the front end is refused with a message instead.
TEST(SdlFrontEndWithoutDisplay, IsRefused) {
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    std::string error;
    auto front_end = machine::make_sdl(machine::FrontEndOptions{}, error);
    if (!front_end) {
        EXPECT_FALSE(error.empty());
        return;
    }
    // A host whose SDL finds a display of its own (a console) may open the window there.
    const std::string driver = SDL_GetCurrentVideoDriver();
    EXPECT_TRUE(driver != "offscreen" && driver != "dummy") << driver;
}

}  // namespace
