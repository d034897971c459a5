#include "machine/front_end_sdl.h"

#include <SDL.h>

#include <errno.h>  // program_invocation_short_name, the window's title
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace machine {
namespace {

// The mouse driver's arrow, hot spot at the top-left: '#' black, 'o' white, ' ' see-through.
constexpr std::array<const char*, 17> arrow{
    "#          ", "##         ", "#o#        ", "#oo#       ", "#ooo#      ", "#oooo#     ",
    "#ooooo#    ", "#oooooo#   ", "#ooooooo#  ", "#oooooooo# ", "#ooooo#####", "#oo#oo#    ",
    "#o# #oo#   ", "##  #oo#   ", "#    #oo#  ", "     #oo#  ", "      ##   ",
};

// One frame of the 400-line display, 56.42 a second.
constexpr auto frame_period = std::chrono::microseconds(17724);

int key_code(const SDL_KeyboardEvent& key) {
    switch (key.keysym.sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return key_enter;
        case SDLK_ESCAPE:
            return key_escape;
        case SDLK_BACKSPACE:
            return key_backspace;
        case SDLK_DELETE:
            return key_ctrl_d;
        case SDLK_LEFT:
            return key_left;
        case SDLK_RIGHT:
            return key_right;
        case SDLK_UP:
            return key_up;
        case SDLK_DOWN:
            return key_down;
        case SDLK_TAB:
            return '\t';
        default:
            break;
    }
    // Control with a letter gives the control code; plain characters come as text input.
    const bool ctrl = key.keysym.mod & KMOD_CTRL;
    // Ctrl+Shift+Z is the desktop's other redo key, the same as Ctrl+Y.
    if (ctrl && (key.keysym.mod & KMOD_SHIFT) && key.keysym.sym == SDLK_z) return 'Y' & 0x1f;
    if (ctrl && key.keysym.sym >= SDLK_a && key.keysym.sym <= SDLK_z)
        return int(key.keysym.sym - SDLK_a + 1);
    return 0;
}

bool shows_anything(const char* video_driver) {
    return video_driver && std::strcmp(video_driver, "offscreen") != 0 &&
           std::strcmp(video_driver, "dummy") != 0;
}

class SdlFrontEnd final : public FrontEnd {
  public:
    ~SdlFrontEnd() override {
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // The last user of SDL also lets it release what it holds besides the video (D-Bus).
        if (video_ && SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }

    bool start(const Config& config, std::string& error) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return failed(error);
        video_ = true;
        // Without a display SDL falls back to a driver that shows nothing, and a window no one
        // sees would wait for its Escape for ever. A driver named in SDL_VIDEODRIVER is meant.
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        if (!(asked && *asked) && !shows_anything(SDL_GetCurrentVideoDriver())) {
            error = "no display to open a window on";
            return false;
        }
        const int scale = std::max(config.scale, 1);
        window_ = SDL_CreateWindow(program_invocation_short_name, SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, screen_width * scale,
                                   screen_height * scale, 0);
        if (!window_) return failed(error);
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (!renderer_) return failed(error);
        // Nearest-neighbour scaling by whole steps keeps the 640 x 400 pixels sharp; the
        // logical size also maps mouse events to screen pixels.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        SDL_RenderSetLogicalSize(renderer_, screen_width, screen_height);
        SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, screen_width, screen_height);
        if (!texture_) return failed(error);
        SDL_ShowCursor(SDL_DISABLE);
        SDL_StartTextInput();
        frame_.assign(std::size_t(screen_width) * screen_height, 0xff000000u);
        shown_ = frame_;
        show();
        return true;
    }

    bool has_pointer() const override { return true; }
    PointerSample pointer() override { return pointer_.take(); }

    void pump(KeyBuffer& keys) override {
        const PointerSample before = sample_;
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (handle(event, keys)) pending_ = true;
        // The cursor is the front end's own drawing: it follows the pointer and the driver's
        // show and hide calls without waiting for the planes to change.
        const bool cursor = machine_ && machine_->cursor_shown();
        if (cursor != cursor_shown_ || (cursor && sample_ != before)) pending_ = true;
        cursor_shown_ = cursor;
        flush();
    }

    void present(const Machine& machine) override {
        machine_ = &machine;
        machine.render_rgba(frame_.data());
        cursor_shown_ = machine.cursor_shown();
        show();
    }

    void wait(std::chrono::steady_clock::time_point deadline) override {
        flush();
        // Rounded up: a wait that ends short of the deadline makes the caller spin.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() > 0) SDL_WaitEventTimeout(nullptr, int(left.count()));
    }

  private:
    bool failed(std::string& error) {
        error = SDL_GetError();
        return false;
    }

    // Returns true when the window needs showing again.
    bool handle(const SDL_Event& event, KeyBuffer& keys) {
        switch (event.type) {
            case SDL_QUIT:
                keys.put(key_escape);
                return false;  // the window was closed
            case SDL_WINDOWEVENT:
                return event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                       event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED;
            case SDL_MOUSEMOTION:
                move_to(event.motion.x, event.motion.y);
                return false;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                move_to(event.button.x, event.button.y);
                const uint8_t bit = event.button.button == SDL_BUTTON_LEFT    ? 1
                                    : event.button.button == SDL_BUTTON_RIGHT ? 2
                                                                              : 0;
                if (event.type == SDL_MOUSEBUTTONDOWN)
                    sample_.buttons |= bit;
                else
                    sample_.buttons &= uint8_t(~bit);
                pointer_.button(bit, event.type == SDL_MOUSEBUTTONDOWN);
                return false;
            }
            case SDL_KEYDOWN:
                if (const int code = key_code(event.key)) keys.put(code);
                return false;
            case SDL_TEXTINPUT:
                for (const char* c = event.text.text; *c; ++c)
                    if (*c >= 0x20 && *c < 0x7f) keys.put(*c);
                return false;
            default:
                return false;
        }
    }

    void move_to(int x, int y) {
        sample_.x = std::clamp(x, 0, screen_width - 1);
        sample_.y = std::clamp(y, 0, screen_height - 1);
        pointer_.move(sample_.x, sample_.y);
    }

    // Shows a pending change, at most once a retrace.
    void flush() {
        if (pending_ && std::chrono::steady_clock::now() - last_show_ >= frame_period) show();
    }

    // The last frame with the driver's cursor over it while the cursor is shown.
    void show() {
        pending_ = false;
        last_show_ = std::chrono::steady_clock::now();
        shown_ = frame_;
        if (cursor_shown_) draw_arrow();
        SDL_UpdateTexture(texture_, nullptr, shown_.data(), screen_width * 4);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

    void draw_arrow() {
        for (int row = 0; row < int(arrow.size()); ++row)
            for (int col = 0; arrow[row][col]; ++col) {
                const int x = sample_.x + col, y = sample_.y + row;
                const char c = arrow[row][col];
                if (c == ' ' || x >= screen_width || y >= screen_height) continue;
                shown_[std::size_t(y) * screen_width + x] = c == '#' ? 0xff000000u : 0xffffffffu;
            }
    }

    bool video_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::vector<uint32_t> frame_;  // the screen through the palette, as last presented
    std::vector<uint32_t> shown_;  // the same with the cursor
    bool cursor_shown_ = false;
    bool pending_ = false;  // the window must be shown again
    std::chrono::steady_clock::time_point last_show_{};
    const Machine* machine_ = nullptr;  // the machine that owns this front end, once it presented
    PointerSample sample_;              // the host's pointer as it is now
    PointerQueue pointer_;              // the readings of the polls to come
};

}  // namespace

std::unique_ptr<FrontEnd> make_sdl(const Config& config, std::string& error) {
    auto front_end = std::make_unique<SdlFrontEnd>();
    if (!front_end->start(config, error)) return nullptr;
    return front_end;
}

}  // namespace machine
