// The sdl front end, built as a library of its own that the machine opens only when a window is
// wanted, so that no other program loads SDL. It uses nothing of the machine but its headers.
#include <SDL.h>
#include <SDL_syswm.h>

#include <errno.h>  // program_invocation_short_name, the window's title
#include <langinfo.h>
#include <poll.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "machine/front_ends/cursor_shape.h"
#include "machine/front_ends/frame_extents.h"
#include "machine/front_ends/front_end.h"
#include "machine/front_ends/window_fit.h"

namespace machine {
namespace {

// One frame of the 400-line display, 56.42 a second.
constexpr auto frame_period = std::chrono::microseconds(17724);
// How long a look at the host's input that found none stands for the next one.
constexpr auto look_again_after = std::chrono::milliseconds(1);
// The longest a wait goes without SDL pumping its events.
constexpr auto pump_at_least_every = std::chrono::milliseconds(100);
// How long a new window waits for the window manager to say what frame it will get, and how
// often it looks: a desktop answers at once, and a late answer still resizes the shown window.
constexpr auto frame_answer_wait = std::chrono::milliseconds(500);
constexpr int frame_answer_look_ms = 10;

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

// Whether OpenGL on this window's display can be drawn by a graphics processor: an X server
// without direct rendering (DRI3, DRI2, or the NVIDIA driver's own) leaves Mesa drawing on the
// processor, as under Xvfb or over a remote connection. Other displays are asked once OpenGL
// is loaded.
bool renders_directly(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    // The library SDL itself opened, so the module links nothing more.
    void* x11 = SDL_LoadObject("libX11.so.6");
    if (!x11) return true;
    using QueryExtension = int (*)(Display*, const char*, int*, int*, int*);
    const auto query = reinterpret_cast<QueryExtension>(SDL_LoadFunction(x11, "XQueryExtension"));
    bool direct = !query;
    for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
        int opcode = 0, event = 0, error = 0;
        if (query && query(info.info.x11.display, extension, &opcode, &event, &error))
            direct = true;
    }
    SDL_UnloadObject(x11);
    return direct;
#else
    (void)window;
    return true;
#endif
}

// Whether the renderer draws on the processor: SDL's own, or OpenGL through one of Mesa's
// processor drivers.
bool draws_on_processor(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
    if (info.flags & SDL_RENDERER_SOFTWARE) return true;
    if (std::strncmp(info.name, "opengl", 6) != 0) return false;
    constexpr unsigned gl_renderer = 0x1f01;  // GL_RENDERER
    using GetString = const unsigned char* (*)(unsigned);
    const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const auto* name =
        get_string ? reinterpret_cast<const char*>(get_string(gl_renderer)) : nullptr;
    return name && (std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe") ||
                    std::strstr(name, "Software Rasterizer"));
}

bool shows_anything(const char* video_driver) {
    return video_driver && std::strcmp(video_driver, "offscreen") != 0 &&
           std::strcmp(video_driver, "dummy") != 0;
}

class SdlFrontEnd final : public FrontEnd {
  public:
    ~SdlFrontEnd() override {
        if (cursor_) SDL_FreeCursor(cursor_);
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // The last user of SDL also lets it release what it holds besides the video (D-Bus).
        if (video_ && SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }

    bool start(const FrontEndOptions& options, std::string& error) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return failed(error);
        video_ = true;
        // Without a display SDL falls back to a driver that shows nothing, and a window no one
        // sees would wait for its Escape for ever. A driver named in SDL_VIDEODRIVER is meant.
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        if (!(asked && *asked) && !shows_anything(SDL_GetCurrentVideoDriver())) {
            error = "no display to open a window on";
            return false;
        }
        // Nearest-neighbour scaling by whole steps keeps the 640 x 400 pixels sharp.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        // Hidden until its size is known: on a high-density display the scale counts device
        // pixels.
        window_ =
            SDL_CreateWindow(program_invocation_short_name, SDL_WINDOWPOS_UNDEFINED,
                             SDL_WINDOWPOS_UNDEFINED, screen_width, screen_height,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) return failed(error);
        // A graphics processor draws the picture through SDL's renderer. Without one the screen
        // is converted straight into the window's own pixels: an OpenGL driver that draws on
        // the processor (Mesa's llvmpipe or softpipe, as on a virtual or remote display) costs
        // about a hundred megabytes, and any renderer copies every pixel once more. Where the
        // display shows there is none, OpenGL is never loaded; elsewhere the driver that came is
        // asked. A driver named in SDL_RENDER_DRIVER is taken as it is.
        const bool driver_named = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
        if (driver_named || renders_directly(window_)) {
            renderer_ = SDL_CreateRenderer(window_, -1, 0);
            if (!renderer_) return failed(error);
            if (!driver_named && draws_on_processor(renderer_)) {
                SDL_DestroyRenderer(renderer_);
                renderer_ = nullptr;
            }
        }
        if (renderer_) {
            // The screen's 0xffRRGGBB pixels, the usual format of a window.
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888,
                                         SDL_TEXTUREACCESS_STREAMING, screen_width, screen_height);
            if (!texture_) return failed(error);
            // Black until the machine presents its screen.
            const std::vector<uint32_t> black(std::size_t(screen_width) * screen_height,
                                              0xff000000u);
            SDL_UpdateTexture(texture_, nullptr, black.data(), screen_width * 4);
        } else {
            // The window's pixels in the display's shared memory, as SDL would not find out
            // without loading OpenGL.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        }
        display_fd_ = display_connection(window_);
        asked_scale_ = options.scale;
        const std::optional<WindowFrame> frame = await_frame();
        place_window(frame.value_or(WindowFrame{}));
        frame_pending_ = !frame;
        SDL_ShowWindow(window_);
        SDL_StartTextInput();
        if (!layout()) return failed(error);
        apply_cursor();
        show();
        return true;
    }

    bool has_pointer() const override { return true; }
    PointerSample pointer() override { return pointer_.take(); }

    void pump(KeyBuffer& keys) override {
        // A wait that ended with nothing to take has just looked, and so did a pump a moment
        // ago: an idle turn looks once, and input waits at most that moment.
        if (std::chrono::steady_clock::now() - found_nothing_at_ < look_again_after) {
            apply_cursor();
            return;
        }
        SDL_Event event;
        bool any = false;
        while (SDL_PollEvent(&event)) {
            any = true;
            if (handle(event, keys)) pending_ = true;
        }
        keys.shift = (SDL_GetModState() & KMOD_SHIFT) != 0;
        drained_ = true;
        last_pump_ = std::chrono::steady_clock::now();
        if (!any) found_nothing_at_ = last_pump_;
        apply_cursor();
        flush();
    }

    bool shows_screen() const override { return true; }

    bool lost_picture() override { return std::exchange(lost_picture_, false); }

    // Converts only the rows that changed, straight into the texture or the window's pixels;
    // both keep the others.
    void present(const Frame& frame) override {
        shown_rows_.clear();
        for (const RowRun& run : frame.changed()) {
            if (!renderer_) {
                draw_rows(frame, run);
                continue;
            }
            const SDL_Rect rows{0, run.first, screen_width, run.count};
            void* pixels = nullptr;
            int pitch = 0;
            if (SDL_LockTexture(texture_, &rows, &pixels, &pitch) != 0) continue;
            frame.convert(run, static_cast<uint32_t*>(pixels), pitch);
            SDL_UnlockTexture(texture_);
        }
        apply_cursor();
        show(shown_rows_);
    }

    // Taken over at the next pump: a program hides the cursor around each drawing and shows it
    // again before it polls, and the host's cursor need not follow every such blink.
    void show_cursor(bool shown) override { cursor_wanted_ = shown; }

    void wait(std::chrono::steady_clock::time_point deadline) override {
        flush();
        // Rounded up: a wait that ends short of the deadline makes the caller spin.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        bool nothing = false;
        if (display_fd_ < 0) {
            nothing = SDL_WaitEventTimeout(nullptr, int(left.count())) == 0;
        } else {
            // SDL's own wait reads the connection a dozen times around its sleep, each
            // retrace; a sleep on the connection does the same after a look that sends what is
            // buffered. A pump that emptied it or a sleep that found it empty, with nothing sent
            // since, stands for that look. SDL still looks now and then, for what comes another
            // way.
            if (!drained_) {
                SDL_PumpEvents();
                last_pump_ = std::chrono::steady_clock::now();
                if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
                    found_nothing_at_ = {};
                    return;
                }
            }
            pollfd connection{display_fd_, POLLIN, 0};
            nothing = ::poll(&connection, 1, int(left.count())) == 0;
            const auto now = std::chrono::steady_clock::now();
            if (nothing && now - last_pump_ >= pump_at_least_every) {
                nothing = SDL_WaitEventTimeout(nullptr, 0) == 0;
                last_pump_ = now;
            }
        }
        drained_ = nothing;
        // Input that woke the wait is taken by the next pump.
        found_nothing_at_ =
            nothing ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
    }

    // The desktop draws the eye to the window: a focused window's flash is the window manager's
    // to show or not.
    void bell() override {
        if (window_) SDL_FlashWindow(window_, SDL_FLASH_BRIEFLY);
    }

    void set_title(const std::string& title) override {
        // X11 takes a title in the character set of the locale, and the programs keep the C
        // locale, which has nothing beyond ASCII: such a title is set in the host's UTF-8
        // locale, or in C.UTF-8. An ASCII one stays in the C locale, whose plain-text name
        // every X client can read.
        const bool ascii = std::all_of(title.begin(), title.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        const std::string kept = std::setlocale(LC_CTYPE, nullptr);
        if (!ascii &&
            (!std::setlocale(LC_CTYPE, "") || std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0))
            std::setlocale(LC_CTYPE, "C.UTF-8");
        SDL_SetWindowTitle(window_, title.c_str());
        std::setlocale(LC_CTYPE, kept.c_str());
    }

  private:
    // The display server's connection where the window is an X11 one, else -1.
    static int display_connection(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
            return ConnectionNumber(info.info.x11.display);
#endif
        return -1;
    }

    // The picture's place in the window, in device pixels.
    SDL_Rect picture() const {
        return {placement_.x, placement_.y, screen_width * placement_.scale,
                screen_height * placement_.scale};
    }

    // The rows of `run` into the window's pixels, each screen pixel a square of the picture's
    // scale, and their place in the window kept for the update. The screen's format is copied as
    // it is, any other converted; what falls outside the window is left out.
    void draw_rows(const Frame& frame, const RowRun& run) {
        SDL_Surface* surface = surface_;
        const SDL_Rect whole = picture(), pixels{0, 0, surface->w, surface->h};
        SDL_Rect seen;
        if (!SDL_IntersectRect(&whole, &pixels, &seen)) return;
        const int scale = placement_.scale;
        SDL_Rect rows{whole.x, whole.y + run.first * scale, whole.w, run.count * scale};
        if (!SDL_IntersectRect(&rows, &seen, &rows)) return;
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
        const Uint32 format = surface->format->format;
        const bool as_is = format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
        auto* base = static_cast<uint8_t*>(surface->pixels);
        const int pitch = surface->pitch, bytes = surface->format->BytesPerPixel;
        if (as_is && scale == 1 && SDL_RectEquals(&seen, &whole)) {
            frame.convert(run,
                          reinterpret_cast<uint32_t*>(base + std::ptrdiff_t(rows.y) * pitch +
                                                      std::ptrdiff_t(rows.x) * 4),
                          pitch);
        } else {
            line_.resize(screen_width);
            wide_.resize(std::size_t(whole.w));
            for (int y = run.first; y < run.first + run.count; ++y) {
                frame.convert({y, 1}, line_.data(), screen_width * 4);
                for (int x = 0; x < screen_width; ++x)
                    std::fill_n(wide_.begin() + x * scale, scale, line_[std::size_t(x)]);
                const uint32_t* from = wide_.data() + (seen.x - whole.x);
                for (int k = 0; k < scale; ++k) {
                    const int at = whole.y + y * scale + k;
                    if (at < seen.y || at >= seen.y + seen.h) continue;
                    uint8_t* to =
                        base + std::ptrdiff_t(at) * pitch + std::ptrdiff_t(seen.x) * bytes;
                    if (as_is)
                        std::memcpy(to, from, std::size_t(seen.w) * 4);
                    else
                        SDL_ConvertPixels(seen.w, 1, SDL_PIXELFORMAT_RGB888, from, seen.w * 4,
                                          format, to, pitch);
                }
            }
        }
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        shown_rows_.push_back(rows);
    }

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
                if (frame_pending_) fit_late_frame(event.window.event);
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) layout();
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
                if (event.key.keysym.sym == SDLK_F11) {
                    frame_pending_ = false;
                    toggle_full_screen();
                    return false;
                }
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

    // Window points to the screen pixel under them.
    void move_to(int x, int y) {
        const ScreenPixel at =
            screen_pixel_at(placement_, int(x * density_x_), int(y * density_y_));
        sample_.x = at.x;
        sample_.y = at.y;
        pointer_.move(sample_.x, sample_.y);
    }

    // Opens at PC98_SCALE, else at the largest whole scale at which the window with its frame
    // fits the usable area of the display (panels left out), and never larger than that area,
    // centred in it.
    void place_window(const WindowFrame& frame) {
        int width = 0, height = 0, device_width = 0, device_height = 0;
        SDL_GetWindowSize(window_, &width, &height);
        output_size(device_width, device_height);
        const double density = width > 0 ? double(device_width) / width : 1.0;
        const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
        SDL_Rect usable{0, 0, screen_width, screen_height};
        if (SDL_GetDisplayUsableBounds(display, &usable) != 0)
            SDL_GetDisplayBounds(display, &usable);
        const WindowPlace place = machine::place_window({usable.x, usable.y, usable.w, usable.h},
                                                        frame, asked_scale_, density);
        SDL_SetWindowMinimumSize(window_, place.least_width, place.least_height);
        SDL_SetWindowSize(window_, place.window.width, place.window.height);
        SDL_SetWindowPosition(window_, place.window.x, place.window.y);
    }

    // The frame SDL knows of, which it takes off the position it is given.
    WindowFrame known_frame() const {
        WindowFrame frame;
        SDL_GetWindowBordersSize(window_, &frame.top, &frame.left, &frame.bottom, &frame.right);
        return frame;
    }

    // The window manager's frame for the hidden window, where it answers the question; once
    // SDL has read the answer too, so that the window goes where it is placed.
    std::optional<WindowFrame> await_frame() {
        const FrameRequest request(window_);
        if (!request.asked()) return std::nullopt;
        const auto until = std::chrono::steady_clock::now() + frame_answer_wait;
        for (;;) {
            SDL_PumpEvents();
            const std::optional<WindowFrame> frame = request.answer();
            const bool late = std::chrono::steady_clock::now() >= until;
            if (frame && (late || known_frame() == *frame)) return frame;
            if (late) return std::nullopt;
            if (display_fd_ >= 0) {
                pollfd wake{display_fd_, POLLIN, 0};
                ::poll(&wake, 1, frame_answer_look_ms);
            } else {
                SDL_Delay(frame_answer_look_ms);
            }
        }
    }

    // A frame that came only once the window was shown: the window is placed again to fit
    // with it, unless the artist has taken the window over (maximised it, or full screen).
    void fit_late_frame(uint8_t window_event) {
        if (window_event == SDL_WINDOWEVENT_MAXIMIZED) {
            frame_pending_ = false;
            return;
        }
        const WindowFrame frame = known_frame();
        if (frame == WindowFrame{}) return;
        frame_pending_ = false;
        place_window(frame);
    }

    void toggle_full_screen() {
        const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }

    // The window's size in device pixels: those of the renderer's output or of the window's
    // own pixels, which before there are any count as many as its points.
    void output_size(int& width, int& height) const {
        if (renderer_) {
            SDL_GetRendererOutputSize(renderer_, &width, &height);
        } else if (surface_) {
            width = surface_->w;
            height = surface_->h;
        } else {
            SDL_GetWindowSize(window_, &width, &height);
        }
    }

    // Where the picture goes at the window's present size, and the cursor at its scale. Without
    // a renderer the window's pixels are new and black, and the picture is asked for again;
    // false when SDL has none to give.
    bool layout() {
        if (!renderer_) {
            surface_ = SDL_GetWindowSurface(window_);
            if (!surface_) return false;
            SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, 0, 0, 0));
            lost_picture_ = true;
        }
        int width = 0, height = 0, device_width = 0, device_height = 0;
        SDL_GetWindowSize(window_, &width, &height);
        output_size(device_width, device_height);
        density_x_ = width > 0 ? double(device_width) / width : 1.0;
        density_y_ = height > 0 ? double(device_height) / height : 1.0;
        const Placement placement = place_screen(device_width, device_height);
        if (placement.scale != placement_.scale || !cursor_) make_cursor(placement.scale);
        placement_ = placement;
        output_width_ = device_width;
        output_height_ = device_height;
        return true;
    }

    // The driver's arrow as the host's colour cursor, each of its pixels `scale` x `scale`.
    void make_cursor(int scale) {
        SDL_Surface* image = SDL_CreateRGBSurfaceWithFormat(0, cursor_arrow_width * scale,
                                                            int(cursor_arrow.size()) * scale, 32,
                                                            SDL_PIXELFORMAT_ARGB8888);
        if (!image) return;
        for (int y = 0; y < image->h; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(image->pixels) +
                                                    y * image->pitch);
            const std::string_view line = cursor_arrow[std::size_t(y / scale)];
            for (int x = 0; x < image->w; ++x) {
                const char c = std::size_t(x / scale) < line.size() ? line[x / scale] : ' ';
                row[x] = c == '#' ? 0xff000000u : c == 'o' ? 0xffffffffu : 0;
            }
        }
        SDL_Cursor* cursor = SDL_CreateColorCursor(image, 0, 0);
        SDL_FreeSurface(image);
        if (!cursor) return;
        SDL_SetCursor(cursor);
        if (cursor_) SDL_FreeCursor(cursor_);
        cursor_ = cursor;
    }

    void apply_cursor() {
        if (cursor_wanted_ == cursor_applied_) return;
        drained_ = false;
        SDL_ShowCursor(cursor_wanted_ ? SDL_ENABLE : SDL_DISABLE);
        cursor_applied_ = cursor_wanted_;
    }

    // Shows a pending change, at most once a retrace.
    void flush() {
        if (pending_ && std::chrono::steady_clock::now() - last_show_ >= frame_period) show();
    }

    // The texture at the picture's place, on black where it leaves room; or the window's
    // pixels, only `rows` of them when given.
    void show(const std::vector<SDL_Rect>& rows = {}) {
        pending_ = false;
        drained_ = false;
        last_show_ = std::chrono::steady_clock::now();
        if (!renderer_) {
            if (!surface_) return;
            if (rows.empty())
                SDL_UpdateWindowSurface(window_);
            else
                SDL_UpdateWindowSurfaceRects(window_, rows.data(), int(rows.size()));
            return;
        }
        const SDL_Rect shown = picture();
        if (shown.x > 0 || shown.y > 0 || shown.w < output_width_ || shown.h < output_height_) {
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            SDL_RenderClear(renderer_);
        }
        SDL_RenderCopy(renderer_, texture_, nullptr, &shown);
        SDL_RenderPresent(renderer_);
    }

    bool video_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    // Without a renderer: the window's pixels, the rows a present drew and the picture's rows
    // on their way there.
    SDL_Surface* surface_ = nullptr;
    std::vector<SDL_Rect> shown_rows_;
    std::vector<uint32_t> line_, wide_;
    bool lost_picture_ = false;  // the window's pixels were made new since the last present
    SDL_Cursor* cursor_ = nullptr;
    bool cursor_wanted_ = false;  // the driver shows its cursor
    bool cursor_applied_ = true;  // the host's cursor is shown
    Placement placement_;
    int asked_scale_ = 0;         // PC98_SCALE, or 0
    bool frame_pending_ = false;  // the window manager has not said the window's frame yet
    int output_width_ = 0, output_height_ = 0;  // device pixels
    double density_x_ = 1, density_y_ = 1;      // device pixels a window point
    bool pending_ = false;                      // the window must be shown again
    // When a look at the host's input (a pump, a wait) last found none.
    std::chrono::steady_clock::time_point found_nothing_at_{};
    // The last pump emptied the connection, or the last wait found it empty, and nothing was
    // sent since.
    bool drained_ = false;
    std::chrono::steady_clock::time_point last_pump_{};
    int display_fd_ = -1;  // waited on for host input; -1: SDL waits
    std::chrono::steady_clock::time_point last_show_{};
    PointerSample sample_;  // the host's pointer as it is now
    PointerQueue pointer_;  // the readings of the polls to come
};

}  // namespace
}  // namespace machine

// The library's entry for a window: the front end, or null with `error` set.
extern "C" machine::FrontEnd* pc98_make_sdl_front_end(const machine::FrontEndOptions& options,
                                                      std::string& error) {
    auto front_end = std::make_unique<machine::SdlFrontEnd>();
    if (!front_end->start(options, error)) return nullptr;
    return front_end.release();
}

// A message box of an error, needing no window of the program's; false when none can be shown.
extern "C" bool pc98_show_error_box(const char* title, const char* text) {
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, nullptr) == 0;
}

// The same for warnings.
extern "C" bool pc98_show_warning_box(const char* title, const char* text) {
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, title, text, nullptr) == 0;
}
