// The software PC-9801 that kolva, vintra and the host tool run on.
//
// System code reaches hardware and DOS only through Machine: I/O ports, the graphics planes
// through the GRCG, graphics memory at its addresses (the 256-colour screen), the CRT BIOS,
// interrupt 33h, interrupt vectors, DOS memory with its chain of memory control blocks, the near
// heap, the console keyboard, the command processor and the DOS file services. Formatted I/O and
// string routines stay the standard library's.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "machine/chips/bios.h"
#include "machine/chips/grcg.h"
#include "machine/chips/keyboard.h"
#include "machine/chips/planes.h"
#include "machine/chips/screen.h"
#include "machine/chips/span_fill.h"
#include "machine/dos/dos_files.h"
#include "machine/dos/dos_memory.h"
#include "machine/host/replace_file.h"

namespace machine {

// How a machine is put together; tests fill it in directly, programs get it from boot().
struct Config {
    int memory_kb = 640;                   // conventional memory of a new machine
    uint32_t near_heap_bytes = 40000;      // what the program's data segment leaves for the heap
    uint32_t program_paragraphs = 0x1000;  // the program's own block in DOS memory (64 KB)
    std::string input_script;              // path of an input script: selects the virtual clock
    bool virtual_clock = false;    // without a script: time moves only by advance_retraces()
    bool pointing_device = false;  // without a script: is there a mouse at all
    std::string snapshot;          // PNG written at shutdown when not empty
    int scale = 0;  // window scale of the sdl front end; 0: the largest that fits the display
    // The memory and the program come from an image loaded next, so none is made new.
    bool image_follows = false;
    // No program that held the image is alive: the blocks it keeps for them are freed as it
    // loads.
    bool frees_held_blocks = false;
};

// Thrown by the machine call that finds the input script used up, once the program has ended
// (its DOS blocks freed, the snapshot written) and "input script ended" is said. The program's
// main returns `status` without shutting down: the image is not written back.
struct ScriptEnded {
    int status = 3;
};

class ChildSession;
class DosFiles;
class ImageRight;
class Frame;
class FrontEnd;
class RetraceTicker;
class Script;
struct State;
struct Boot;

class Machine {
  public:
    // Throws std::invalid_argument, with a message naming the cause, for memory outside 16 to
    // 640 KB, a program block that does not fit, an input script that cannot be read (file
    // and line) or a front end that cannot start.
    explicit Machine(const Config& config = {});
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // ===== Chips: ports, planes, BIOS and the mouse driver =================================

    // --- I/O ports -------------------------------------------------------------------------
    void outp(uint16_t port, uint8_t value);
    uint8_t inp(uint16_t port);

    // --- Graphics planes -------------------------------------------------------------------
    // Plane index 0..3 is the segment of plane_segments; offsets are taken modulo 32,768.
    // A write with the GRCG on in read-modify-write mode acts through the GRCG, as on the
    // hardware; a read reaches one plane.
    uint8_t vram_read(int plane, uint16_t offset);
    void vram_write(int plane, uint16_t offset, uint8_t value);
    // A solid-drawing write through the GRCG at a plane address (the byte is the mask). With the
    // GRCG off it reaches plane 0 only and counts as a drawing-bracket violation.
    void grcg_write(uint16_t offset, uint8_t mask);
    // The same for `count` bytes in a row (a block fill of the middle bytes of a span).
    void grcg_fill(uint16_t offset, uint8_t mask, uint16_t count);
    // grcg_write of each of `count` masks in turn, at the offsets from `offset` on (a row of a
    // bitmap).
    void grcg_write_row(uint16_t offset, const uint8_t* masks, uint16_t count);
    // A span of `count` bytes on each of `rows` rows, a row 80 offsets below the one before
    // (taken modulo 65,536 as a row's own offset would be), as the calls above would draw it
    // row after row: grcg_write of masks.first, grcg_fill of masks.middle on the bytes between
    // and grcg_write of masks.last, left out when that mask is 0; a span of one byte is one
    // grcg_write of first & last. Without bytes or rows nothing happens. One call for a box.
    void grcg_fill_span_rows(uint16_t offset, uint16_t count, uint16_t rows, SpanMasks masks);
    // Block copies of `count` offsets of all four planes, GRCG off (the backing store): the
    // host side holds the planes one after another, `count` bytes each.
    void vram_copy_out(uint16_t offset, uint8_t* dst, uint16_t count);
    void vram_copy_in(uint16_t offset, const uint8_t* src, uint16_t count);
    // The same for `rows` rows of an area, a row 80 offsets below the one before (taken modulo
    // 65,536 as a row's own offset would be): the host side holds them row after row, 4 x
    // `count` bytes a row.
    void vram_copy_area_out(uint16_t offset, uint16_t count, uint16_t rows, uint8_t* dst);
    void vram_copy_area_in(uint16_t offset, uint16_t count, uint16_t rows, const uint8_t* src);

    // --- Graphics memory at physical addresses, and the 256-colour screen -------------------
    // The screen shown: the 16-colour planes (the default) or the PC-9821's packed screen of
    // 256 colours, switched through port 6Ah (07h allows the change, 21h selects 256 colours,
    // 20h returns to 16). The plane calls above reach the planes on either screen: while the
    // packed screen shows, the planes keep their bytes unseen.
    ScreenMode screen_mode() const;
    // A byte of graphics memory at its physical address, as memory_map.h lays it out for the
    // screen shown: on the 16-colour screen the planes (a write acts through the GRCG, as
    // vram_write); on the 256-colour screen the bank windows at A8000h and B0000h, the
    // registers at E0004h, E0006h, E0100h and E0102h, and the linear window at F00000h. An
    // address that holds nothing reads FFh, takes no write and counts as an unmapped access.
    // A pixel's access counts as a screen access, as a plane's does.
    uint8_t memory_read(uint32_t address);
    void memory_write(uint32_t address, uint8_t value);
    // Spans of the linear window at its addresses (linear_window + y * 640 + x), at the speed
    // of memcpy and memset; each call is one screen access. The bytes of a span that fall
    // outside the screen (or all of it, while the window is closed) read FFh and take no
    // write, and the call counts as one unmapped access.
    void linear_read(uint32_t address, uint8_t* dst, uint32_t count);
    void linear_write(uint32_t address, const uint8_t* src, uint32_t count);
    void linear_fill(uint32_t address, uint8_t value, uint32_t count);
    // Rectangles of `width` bytes on each of `rows` rows, a row 640 bytes below the one before;
    // the host side holds them row after row, `width` bytes a row. Each row is one screen
    // access, as a span of its own would be. The copy within the screen goes as if through a
    // buffer, so the rectangles may overlap.
    void linear_read_rect(uint32_t address, uint32_t width, uint32_t rows, uint8_t* dst);
    void linear_write_rect(uint32_t address, uint32_t width, uint32_t rows, const uint8_t* src);
    void linear_fill_rect(uint32_t address, uint32_t width, uint32_t rows, uint8_t value);
    void linear_copy_rect(uint32_t from, uint32_t to, uint32_t width, uint32_t rows);

    // --- BIOS and drivers ------------------------------------------------------------------
    // Keyboard and CRT BIOS: AH = 02h the shift state (AL bit 0: Shift held), 40h graphics on,
    // 42h display area (CH).
    void int18(Regs& regs);
    void int33(Regs& regs);  // mouse driver: AX = 0 reset, 1 show, 2 hide, 3 position/buttons

    // ===== DOS: memory, the console, the command processor, files ==========================

    // --- Memory ----------------------------------------------------------------------------
    FarPtr dos_list_of_lists();  // function 52h: the word before it is the first MCB segment
    InterruptVector dos_get_vector(uint8_t number);
    void dos_set_vector(uint8_t number, InterruptVector vector);
    uint16_t dos_allocate(uint16_t paragraphs);  // the block's segment, or 0
    bool dos_free(uint16_t segment);
    FarPtr farmalloc(uint32_t bytes);  // null when DOS has no block that large
    void farfree(FarPtr block);
    uint32_t farcoreleft();
    // Host bytes of conventional memory at a far address; null when [p, p + length) is not
    // inside conventional memory.
    uint8_t* far_bytes(FarPtr p, uint32_t length);

    void* near_alloc(uint32_t bytes);  // from the near heap budget; null when it is used up
    void near_free(void* block);
    uint16_t coreleft();

    // --- Keyboard, console and command processor -------------------------------------------
    bool kbhit();
    int getch();  // one key without echo; waits for one

    // The user's shell, interactively, and a host program, both run on this machine as DOS runs
    // a child: a machine that holds its image writes its state to the image (its blocks and
    // whose they are with it), grants the image to the programs of the child one at a time
    // (PC98_LOCK_SOCKET, child_session.h), takes the grants back when the child ends and reads
    // the screen, the palette registers, the CRT and DOS memory back. The shell is $SHELL as one
    // program, run by the machine's helper (command_processor.h). A program in `folder` (the
    // working directory when empty), with `environment` (NAME=VALUE) over this one's. Both
    // return the child's exit status, 128 + its signal, 127 when it could not be started, or
    // -1 when it was not run (the reason said on the standard error stream).
    int run_command_processor(const char* command_line);
    int run_program(const std::vector<std::string>& arguments, const std::string& folder = "",
                    const std::vector<std::string>& environment = {});

    // The program's standard output, through the console: the text reaches the host's standard
    // output, the text screen's escape sequences stay in the machine.
    void console_write(std::string_view text);
    int console_printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // --- Files -----------------------------------------------------------------------------
    // File services. A name is looked up as given, else case-insensitively; backslashes are
    // separators and a drive prefix ("A:") stands for the host's root. A short alias resolves
    // back to its long host name.
    std::FILE* fopen(const char* name, const char* mode);
    int stat(const char* name, DosStat* result);  // 0, or -1
    bool getcwd(char* buffer, std::size_t size);  // "A:\dir\sub" style; false when too long
    bool findfirst(const char* pattern, uint8_t attrib, FindRecord* record);
    bool findnext(FindRecord* record);
    int remove(const char* name);
    std::string host_path(const char* name);  // the host path a name stands for

    // Saves, which touch the host's files without the machine's time passing. `name` is looked
    // up as for fopen; a save writes the file its symbolic links lead to.
    enum class SaveTarget { unnamed, missing, replaceable, refused };
    // unnamed when the name stands for no host path; refused, with the reason in `why`, when the
    // file is there but is no regular file or may not be written, or when its links loop.
    SaveTarget save_target(const char* name, std::string& why);
    // replace_file (replace_file.h) on the host file of `name`; not_created also when the name
    // stands for no host path.
    Replaced replace(const char* name, const std::string& temp_name,
                     const std::function<bool(std::FILE*)>& write, std::string& error,
                     const ReplaceOptions& options = {});
    // Whether a new file can be made beside the host file of `name`: its folder is there and
    // may be written and searched.
    bool folder_takes_files(const char* name);

    // ===== Host: time, the whole machine, checks for tests =================================

    // --- Time ------------------------------------------------------------------------------
    // With the virtual clock, lets n retraces pass (tests without a script).
    void advance_retraces(uint32_t n);
    uint64_t retrace_count() const;

    // --- Checks for tests ------------------------------------------------------------------
    uint32_t bracket_violations() const;
    uint32_t unknown_port_accesses() const;
    uint32_t unmapped_memory_accesses() const;
    void set_port_log(bool on);  // records every port write from now on
    const std::vector<std::pair<uint16_t, uint8_t>>& port_log() const;
    int mouse_calls(int function) const;  // how often int 33h was called with AX = function
    bool cursor_shown() const;
    uint32_t text_screen_clears() const;

    // --- Whole-machine state ---------------------------------------------------------------
    // Changes made through the state hold from the next machine call on; a reference kept
    // across machine calls is for reading.
    State& state();
    const State& state() const;
    void render_rgba(uint32_t* pixels) const;  // 640 x 400, 0xAARRGGBB, through the palette
    bool write_snapshot(const std::string& png_path, std::string& error) const;
    bool save_image(const std::string& path, std::string& error);
    bool load_image(const std::string& path, std::string& error);

    // Ends the program's run: its DOS blocks are freed and the snapshot is written.
    void end_program();
    // shutdown() then writes no image back: the image stays as the program found it, or absent.
    void leave_image_as_found() { writes_back_ = false; }

    // The SIGTERM or SIGHUP that asks the program to stop (stop_signals.h), or 0; caught only
    // for a program booted to change the machine.
    int stop_signal() const;

    // ===== Front ends ======================================================================

    // Installs a pointer and key source for tests and front ends.
    void set_front_end(std::unique_ptr<FrontEnd> front_end);
    // Names what the program works on in the window's title (UTF-8); without a window, nothing.
    void set_window_title(const std::string& title);
    // The bell, seen on the desktop where a window shows the machine; without one, nothing.
    void bell();

  private:
    friend Boot boot_machine(const char* program, bool changes_machine, bool fresh,
                             bool takes_input);
    friend int shutdown(std::unique_ptr<Machine> machine, int status);
    void service();  // delivers the retraces that have passed
    void present();
    // Plane accesses come by the thousand. On the virtual clock, once a script has started, no
    // retrace can pass during them; otherwise they look at the clock only every
    // plane_calls_per_service calls, so a retrace is handed over at most that many calls late.
    void plane_service() {
        if (planes_skip_clock_) [[likely]]
            return;
        if (plane_calls_until_service_-- == 0) [[unlikely]] {
            plane_calls_until_service_ = plane_calls_per_service - 1;
            service();
        }
    }
    static constexpr uint32_t plane_calls_per_service = 64;
    // The drawing case is the one the inline GRCG calls handle themselves, with nothing to
    // check: the GRCG drawing on all four planes and the cursor hidden. It is worked out again
    // whenever a port, interrupt 33h, an image or the clock changes what it depends on; state()
    // gives the state away for changes, so it drops the case until the next GRCG call out of
    // line. While the case holds the screen counts as changing, so its writes need not mark it.
    // On the real clock a ticker thread marks each retrace as it falls due, and the next
    // inline call goes out of line to deliver it: the drawing calls never read the clock.
    void update_drawing_case();
    void leave_drawing_case();
    void drawing_service();
    // The GRCG calls in every other case.
    void grcg_write_general(uint16_t offset, uint8_t mask);
    void grcg_fill_general(uint16_t offset, uint8_t mask, uint16_t count);
    void grcg_write_row_general(uint16_t offset, const uint8_t* masks, uint16_t count);
    void start_program();  // the program's own DOS block, which owns its later allocations
    std::unique_ptr<ChildSession> open_child_session();
    // The machine goes to the image for `run` and comes back from it when the child has ended.
    int run_child(const std::function<int()>& run);
    std::string absolute_image_path() const;
    bool write_image(const std::string& path, bool with_program, std::string& error);
    // The image's bytes to its file, through the right this program holds on it.
    bool commit_image(std::string_view bytes, std::string& error);
    // One line on what freeing blocks no program could give back any more gave back.
    void say_freed(uint32_t bytes, const std::string& names) const;
    // The chips and DOS memory of the image a child left; the program keeps its own blocks.
    bool read_back_image(const std::string& path, std::string& error);
    void say(const std::string& message) const;  // on the standard error stream, with the name
    bool pointing_device() const;
    void pointer_poll();
    void script_poll();
    void key_taken();
    void end_of_script();
    void plane_access();  // counts an access while the cursor is shown
    void plane_accesses(uint32_t n);
    // The linear window's rows of the calls above, without counting the accesses; false when
    // the screen did not hold all of them.
    bool read_linear_rows(uint32_t address, uint32_t width, uint32_t rows, uint8_t* dst);
    bool write_linear_rows(uint32_t address, uint32_t width, uint32_t rows, const uint8_t* src);
    bool fill_linear_rows(uint32_t address, uint32_t width, uint32_t rows, uint8_t value);
    // A plane write at an offset of plane `plane`'s segment, through the GRCG when it is on.
    void plane_store(int plane, uint32_t offset, uint8_t value);
    void grcg_apply(uint32_t offset, uint8_t mask);
    static void end_of_interrupt(void* machine);

    std::unique_ptr<State> state_;
    Planes* planes_;  // the state's planes, for the inline calls (State is not complete here)
    bool drawing_case_ = false;
    std::atomic<bool> retrace_due_{false};   // set by the ticker, cleared as retraces are delivered
    std::unique_ptr<RetraceTicker> ticker_;  // on the real clock, from the first drawing
    uint32_t drawing_tiles_ = 0;  // the GRCG's tiles as a word, while in the drawing case
    std::unique_ptr<Script> script_;
    std::unique_ptr<FrontEnd> front_end_;
    std::unique_ptr<Frame> frame_;  // what the front end shows, once it presented
    std::unique_ptr<DosFiles> files_;
    Config config_;
    bool script_started_ = false;
    bool in_service_ = false;
    bool planes_skip_clock_ = false;  // virtual clock, and no script waiting to start
    uint32_t plane_calls_until_service_ = 0;
    bool program_ended_ = false;
    bool script_ended_ = false;
    bool snapshot_failed_ = false;
    // Set by boot(): the image this program writes back at shutdown and the lock it holds.
    std::string program_name_;
    std::string image_path_;
    std::unique_ptr<ImageRight> right_;
    bool writes_back_ = false;
};

// A program's machine, booted from the environment (PC98_MACHINE, PC98_DISPLAY, PC98_INPUT,
// PC98_SNAPSHOT, PC98_SCALE, PC98_MEMORY_KB). A program that changes the machine takes the
// image's lock and writes the image back at shutdown. A program that takes input (the mouse and
// keys) is told on the standard error stream when it gets neither a display nor an input script.
struct Boot {
    std::unique_ptr<Machine> machine;
    int status = 0;       // non-zero when booting failed; the message has been written
    std::string error{};  // that message of a failed boot(), without the program's name
};
Boot boot(const char* program, bool changes_machine, bool takes_input = false);
// A new machine for a program that makes it new, under the image's lock, without booting the
// image: a damaged one is kept aside under a name of its own (IMAGE.damaged, IMAGE.damaged.1,
// ...), and anything in its place that is not a readable file is refused with a message.
Boot boot_new(const char* program);
// Writes back the image of a program that changes the machine and releases its lock; returns
// `status`, or 1 when the image could not be written.
int shutdown(std::unique_ptr<Machine> machine, int status);
// Removes the new files of image writes that a killed program left beside the image, and none
// that a writer still holds.
void remove_stale_image_files(const std::string& image_path);
// Writes an image's bytes to the file `path` stands for, whole or not at all.
bool write_image_file(const std::string& path, std::string_view bytes, std::string& error);
// Whether `bytes` have an image's form: its magic, and the checksum of everything before it.
bool sound_image_bytes(std::string_view bytes);

// The GRCG calls are inline because the drawing routines make them by the thousand a frame,
// and in the drawing case a call out of line with its checks costs more than the bytes it writes.
inline void Machine::grcg_write(uint16_t offset, uint8_t mask) {
    if (!drawing_case_ || retrace_due_.load(std::memory_order_relaxed)) [[unlikely]] {
        grcg_write_general(offset, mask);
        return;
    }
    uint32_t& word = planes_->words()[offset & plane_offset_mask];
    const uint32_t bits = every_lane(mask);
    word = (word & ~bits) | (drawing_tiles_ & bits);
}

inline void Machine::grcg_fill(uint16_t offset, uint8_t mask, uint16_t count) {
    const uint32_t start = offset & plane_offset_mask;
    if (!drawing_case_ || retrace_due_.load(std::memory_order_relaxed) ||
        start + count > plane_bytes) [[unlikely]] {
        grcg_fill_general(offset, mask, count);
        return;
    }
    uint32_t* words = planes_->words() + start;
    if (mask == 0xff) {
        set_words(words, count, drawing_tiles_);
        return;
    }
    fill_words(words, count, drawing_tiles_, every_lane(mask));
}

inline void Machine::grcg_write_row(uint16_t offset, const uint8_t* masks, uint16_t count) {
    const uint32_t start = offset & plane_offset_mask;
    if (!drawing_case_ || retrace_due_.load(std::memory_order_relaxed) ||
        start + count > plane_bytes) [[unlikely]] {
        grcg_write_row_general(offset, masks, count);
        return;
    }
    write_masks(planes_->words() + start, masks, count, drawing_tiles_);
}

}  // namespace machine
