// Everything one machine holds. The image keeps the fields listed in `fields`; the rest lives
// only while a program runs.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <new>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "machine/chips/chips.h"
#include "machine/chips/keyboard.h"
#include "machine/dos/console.h"
#include "machine/dos/memory_bytes.h"
#include "machine/host/machine.h"
#include "machine/host/screen_shows.h"

namespace machine {

constexpr double retrace_hz = 56.42;

// Retraces from the host's monotonic clock, or (virtual) only as the script or a test says.
struct Clock {
    bool is_virtual = false;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    uint64_t virtual_retraces = 0;
    uint64_t delivered = 0;  // retraces already handed to vector 0Ah (or dropped while masked)

    uint64_t passed() const {
        if (is_virtual) return virtual_retraces;
        std::chrono::duration<double> since = std::chrono::steady_clock::now() - start;
        return uint64_t(since.count() * retrace_hz);
    }
    std::chrono::steady_clock::time_point next_retrace() const {
        auto next = std::chrono::duration<double>(double(delivered + 1) / retrace_hz);
        return start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(next);
    }
};

// Interrupt 33h: the show counter starts at -1 (hidden); the cursor shows at 0.
struct MouseDriver {
    int16_t show_counter = -1;
    int x = screen_width / 2, y = screen_height / 2;  // where the driver puts a new pointer
    uint8_t buttons = 0;
    std::map<uint16_t, int> calls;

    bool shown() const { return show_counter == 0; }
};

struct NearHeap {
    uint32_t budget = 0;
    uint32_t used = 0;
    std::unordered_map<void*, uint32_t> blocks;
};

// The programs whose DOS blocks the image keeps while a child of theirs runs, as DOS keeps a
// parent's memory, outermost first: each its PSP (the owner of its blocks) and its name. A
// program that boots while none of them holds the image any more frees their blocks.
struct HeldPrograms {
    static constexpr std::size_t most = 8;
    std::array<uint16_t, most> psp{};  // 0: an empty place, and every place after it
    std::array<std::array<char, 8>, most> name{};

    std::size_t count() const {
        std::size_t n = 0;
        while (n < most && psp[n] != 0) ++n;
        return n;
    }
    bool operator==(const HeldPrograms&) const = default;
};

// The chips, and what DOS and the programs hold beside them.
struct State : Chips {
    // A state is mostly its screens: their pages are taken in one call where the kernel can,
    // rather than one fault each as the screens are first set.
    static void* operator new(std::size_t size, std::align_val_t alignment);
    static void operator delete(void* state, std::align_val_t alignment);

    MemoryBytes memory;  // conventional memory, memory_kb * 1024 bytes
    HeldPrograms held;   // the parents whose blocks `memory` keeps, this program not among them

    std::array<InterruptVector, 256> vectors{};
    MouseDriver mouse;
    KeyBuffer keyboard;
    Console console;
    NearHeap near_heap;
    Clock clock;
    uint16_t program_psp = 0;  // owner of the running program's DOS blocks; 0 once it ended
    ScreenShows screen_shows;  // what the host tool put on the screen

    uint32_t bracket_violations = 0;
    uint32_t unknown_port_accesses = 0;
    uint32_t unmapped_memory_accesses = 0;
    bool port_log_on = false;
    std::vector<std::pair<uint16_t, uint8_t>> port_log;

    // The image's fields, in the order of the file.
    template <class A>
    void fields(A& a) {
        image_fields(*this, a);
    }
    // The same fields of anything that holds them under these names, as an image being read,
    // whose screens stay the file's bytes until the image proved sound.
    template <class Image, class A>
    static void image_fields(Image& image, A& a) {
        version1_fields(image, a);
        version2_fields(image, a);
        version3_fields(image, a);
        version4_fields(image, a);
    }
    // The fields of an image of version 1, the 16-colour machine.
    template <class Image, class A>
    static void version1_fields(Image& image, A& a) {
        a(image.planes);
        image.grcg.fields(a);
        image.palette.fields(a);
        image.crt.fields(a);
        image.pic.fields(a);
        a(image.memory);
    }
    // What version 2 adds after them: the 256-colour screen and what the screen shows.
    template <class Image, class A>
    static void version2_fields(Image& image, A& a) {
        image.palette.fields256(a);
        a(image.packed.bank);
        a(image.packed.pixel_form);
        a(image.packed.linear_on);
        a(image.packed.pixels);
        a(image.screen_shows);
    }
    // What version 3 adds: the programs whose blocks the memory holds.
    template <class Image, class A>
    static void version3_fields(Image& image, A& a) {
        a(image.held);
    }
    // What version 4 adds: the warnings given when the screen was drawn.
    template <class Image, class A>
    static void version4_fields(Image& image, A& a) {
        a(image.screen_shows.warnings);
    }

    // Takes the image's fields of `from`, each one that `fields` lists.
    void take_image_fields(State& from) {
        std::vector<void*> targets;
        auto collect = [&](auto& field) { targets.push_back(&field); };
        fields(collect);
        std::size_t next = 0;
        auto copy = [&](auto& field) {
            *static_cast<std::remove_reference_t<decltype(field)>*>(targets[next++]) = field;
        };
        from.fields(copy);
    }
};

}  // namespace machine
