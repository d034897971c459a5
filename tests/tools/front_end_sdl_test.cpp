#include "machine/front_end_sdl.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "machine/keyboard.h"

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
        machine::Config config;
        config.scale = 2;
        std::string error;
        front_end = machine::make_sdl(config, error);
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

// The colour of one window pixel.
uint32_t window_pixel(int x, int y) {
    uint32_t pixel = 0;
    SDL_Rect one{x, y, 1, 1};
    SDL_RenderReadPixels(SDL_GetRenderer(the_window()), &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    return pixel & 0xffffff;
}

TEST_F(SdlFrontEnd, TheDriversArrowIsDrawnOnlyWhileShown) {
    machine::Config config;
    config.pointing_device = true;
    machine::Machine m(config);
    // Screen colour 0 shown as a known grey, so that the arrow's black and white stand out.
    m.outp(0xa8, 0);
    m.outp(0xaa, 8);
    m.outp(0xac, 8);
    m.outp(0xae, 8);
    machine::Regs regs;
    m.int33(regs);  // reset: the cursor starts hidden
    push_motion(2 * 300, 2 * 200);
    front_end->pump(keys);

    // Window pixels of screen (301, 202), inside the arrow, and (300, 200), its tip.
    front_end->present(m);
    EXPECT_EQ(window_pixel(2 * 301, 2 * 202), 0x888888u);
    EXPECT_EQ(window_pixel(2 * 300, 2 * 200), 0x888888u);

    regs.ax = 1;
    m.int33(regs);
    front_end->present(m);
    EXPECT_EQ(window_pixel(2 * 301, 2 * 202), 0xffffffu);
    EXPECT_EQ(window_pixel(2 * 300 + 1, 2 * 200 + 1), 0x000000u);
    EXPECT_EQ(window_pixel(2 * 320, 2 * 202), 0x888888u) << "beside the arrow";

    regs.ax = 2;
    m.int33(regs);
    front_end->pump(keys);  // a hide shows without the arrow, planes unchanged
    SDL_Delay(20);
    front_end->pump(keys);
    EXPECT_EQ(window_pixel(2 * 301, 2 * 202), 0x888888u);
}

// Without a display SDL falls back to a driver that shows nothing; a window there would wait
// for an Escape no one can give, so the front end is refused with a message instead.
TEST(SdlFrontEndWithoutDisplay, IsRefused) {
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    std::string error;
    auto front_end = machine::make_sdl(machine::Config{}, error);
    if (!front_end) {
        EXPECT_FALSE(error.empty());
        return;
    }
    // A host whose SDL finds a display of its own (a console) may open the window there.
    const std::string driver = SDL_GetCurrentVideoDriver();
    EXPECT_TRUE(driver != "offscreen" && driver != "dummy") << driver;
}

}  // namespace
