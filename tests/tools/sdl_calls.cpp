// Preloaded into a program (LD_PRELOAD) by the window tests and benchmarks: logs the program's
// presents (of a renderer or of the window's own pixels), uploads (texture updates and locks,
// the window's updated rectangles), idle waits, window flashes and message boxes to the file
// named by SDL_CALLS_LOG, one line a call
// ("present", "upload BYTES", "idle", "flash", "box TITLE" and a line "text LINE" for each line
// of the box's text; SDL_CALLS_IDLE=0 leaves out the idle lines, for measurements of an idle
// program), and passes every call on to SDL.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void log_line(const std::string& text) {
    static const int fd = [] {
        const char* path = std::getenv("SDL_CALLS_LOG");
        return path ? ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
    }();
    if (fd < 0) return;
    const std::string line = text + "\n";
    // A lost line shows in the counts.
    if (::write(fd, line.data(), line.size()) != ssize_t(line.size())) return;
}

template <class F>
F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// The bytes of the rows of `rect` (the whole texture without one) at `pitch`.
void log_upload(SDL_Texture* texture, const SDL_Rect* rect, int pitch) {
    int height = 0;
    if (rect)
        height = rect->h;
    else
        SDL_QueryTexture(texture, nullptr, nullptr, nullptr, &height);
    char text[32];
    std::snprintf(text, sizeof text, "upload %ld", long(height) * pitch);
    log_line(text);
}

}  // namespace

extern "C" {

void SDL_RenderPresent(SDL_Renderer* renderer) {
    static const auto real = next<void (*)(SDL_Renderer*)>("SDL_RenderPresent");
    log_line("present");
    real(renderer);
}

int SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch) {
    static const auto real =
        next<int (*)(SDL_Texture*, const SDL_Rect*, const void*, int)>("SDL_UpdateTexture");
    log_upload(texture, rect, pitch);
    return real(texture, rect, pixels, pitch);
}

int SDL_LockTexture(SDL_Texture* texture, const SDL_Rect* rect, void** pixels, int* pitch) {
    static const auto real =
        next<int (*)(SDL_Texture*, const SDL_Rect*, void**, int*)>("SDL_LockTexture");
    const int result = real(texture, rect, pixels, pitch);
    if (result == 0) log_upload(texture, rect, *pitch);
    return result;
}

int SDL_UpdateWindowSurface(SDL_Window* window) {
    static const auto real = next<int (*)(SDL_Window*)>("SDL_UpdateWindowSurface");
    log_line("present");
    return real(window);
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
    static const auto real =
        next<int (*)(SDL_Window*, const SDL_Rect*, int)>("SDL_UpdateWindowSurfaceRects");
    long bytes = 0;
    for (int i = 0; i < count; ++i) bytes += long(rects[i].w) * rects[i].h * 4;
    char text[32];
    std::snprintf(text, sizeof text, "upload %ld", bytes);
    log_line(text);
    log_line("present");
    return real(window, rects, count);
}

// A wait that ends without an event is an idle turn of the program's loop.
int SDL_WaitEventTimeout(SDL_Event* event, int timeout) {
    static const auto real = next<int (*)(SDL_Event*, int)>("SDL_WaitEventTimeout");
    static const bool logged = [] {
        const char* idle = std::getenv("SDL_CALLS_IDLE");
        return !(idle && std::strcmp(idle, "0") == 0);
    }();
    const int got = real(event, timeout);
    if (!got && logged) log_line("idle");
    return got;
}

int SDL_FlashWindow(SDL_Window* window, SDL_FlashOperation operation) {
    static const auto real = next<int (*)(SDL_Window*, SDL_FlashOperation)>("SDL_FlashWindow");
    log_line("flash");
    return real(window, operation);
}

int SDL_ShowSimpleMessageBox(Uint32 flags, const char* title, const char* message,
                             SDL_Window* window) {
    static const auto real =
        next<int (*)(Uint32, const char*, const char*, SDL_Window*)>("SDL_ShowSimpleMessageBox");
    std::string text = std::string("box ") + title + "\n" + message;
    for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
        end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        log_line((at ? "text " : "") + text.substr(at, end - at));
    }
    return real(flags, title, message, window);
}

}  // extern "C"
