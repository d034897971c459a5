/*
 * Puts a machine together and drives its time, ports, vectors and picture. Port accesses, vector
 * calls and advance_retraces all enter service(), which starts the input script, hands passed
 * retraces to vector 0Ah and presents a changed screen. A second thread of control is the drawing
 * case: while it holds, the inline GRCG calls write the planes directly with a copy of the tiles,
 * so whatever changes the GRCG, the cursor or the clock must work it out again or leave it.
 * Leaving it marks the screen as changed, since those writes did not.
 */
#include "machine/host/machine.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <new>
#include <optional>
#include <stdexcept>

#include "machine/chips/frame.h"
#include "machine/chips/ports.h"
#include "machine/chips/render.h"
#include "machine/dos/dos_files.h"
#include "machine/dos/dos_memory.h"
#include "machine/front_ends/front_end.h"
#include "machine/host/image_lock.h"
#include "machine/host/retrace_ticker.h"
#include "machine/host/script.h"
#include "machine/host/state.h"

namespace machine {

void* State::operator new(std::size_t size, std::align_val_t alignment) {
    const auto align = std::size_t(alignment);
    // aligned_alloc wants a size that is a multiple of the alignment: 100 bytes at 64 become 128.
    void* state = std::aligned_alloc(align, (size + align - 1) / align * align);
    if (!state) throw std::bad_alloc();
    const auto page = uintptr_t(::sysconf(_SC_PAGESIZE));
    // The start is rounded up and the end down, so that only whole pages inside the block are
    // touched: with 4096-byte pages, 0x3000 bytes at 0x1010 give 0x2000 to 0x4000. Their page
    // faults happen here instead of at the first writes. The result is not looked at, as pages
    // that were not populated are still mapped on first use.
    const uintptr_t first = (uintptr_t(state) + page - 1) & ~(page - 1);
    const uintptr_t last = (uintptr_t(state) + size) & ~(page - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
    return state;
}

// The memory came from aligned_alloc, so it goes back through free.
void State::operator delete(void* state, std::align_val_t) {
    std::free(state);
}

// planes_ points into the state, so state_ must be declared before it and keep the same object for
// the machine's life.
Machine::Machine(const Config& config)
    : state_(std::make_unique<State>()),
      planes_(&state_->planes),
      files_(std::make_unique<DosFiles>()),
      config_(config) {
    if (config.memory_kb < smallest_memory_kb || config.memory_kb > largest_memory_kb)
        throw std::invalid_argument("memory of " + std::to_string(config.memory_kb) +
                                    " KB is outside " + std::to_string(smallest_memory_kb) +
                                    " to " + std::to_string(largest_memory_kb) + " KB");
    std::string error;
    if (!config.input_script.empty()) {
        script_ = Script::load(config.input_script, error);
        if (!script_) throw std::invalid_argument(error);
    }
    // The front end is set from the start, so service() and present() call it without a null
    // check.
    front_end_ = make_none({config.scale}, error);

    State& s = *state_;
    s.clock.is_virtual = script_ || config.virtual_clock;
    // With a script, plane calls must still reach service() until it has started the script;
    // service() sets this flag then.
    planes_skip_clock_ = s.clock.is_virtual && !script_;
    s.near_heap.budget = config.near_heap_bytes;
    // Until a program sets its own handler, a retrace interrupt is just acknowledged.
    s.vectors[0x0a] = {&Machine::end_of_interrupt, this};
    if (!config.image_follows) {
        s.memory = DosMemory::fresh(config.memory_kb);
        start_program();
    }
    update_drawing_case();
}

Machine::~Machine() {
    // The heap's map holds plain pointers that free nothing themselves, so the blocks go before
    // the state does.
    for (auto& [block, bytes] : state_->near_heap.blocks) ::operator delete(block);
}

void Machine::start_program() {
    DosMemory memory(state_->memory);
    // The block's segment is known only once allocate returns, so its owner is written afterwards,
    // at byte 1 of the control block one paragraph below: for segment 0x0100 that is address
    // 0x0ff1.
    uint16_t block = memory.allocate(uint16_t(config_.program_paragraphs), 0);
    if (block == 0)
        throw std::invalid_argument("the program does not fit in " +
                                    std::to_string(state_->memory.size() / 1024) + " KB");
    // A program's block is owned by itself: its segment is the program's PSP.
    memory.set_word(uint32_t(block - 1) * 16 + 1, block);
    state_->program_psp = block;
    program_ended_ = false;
}

void Machine::end_of_interrupt(void* context) {
    // Called from within service(), this outp enters service() again, which returns at once.
    static_cast<Machine*>(context)->outp(port_pic_command, end_of_interrupt_command);
}

// --- Ports ---------------------------------------------------------------------------------

void Machine::outp(uint16_t port, uint8_t value) {
    // Retraces already due are delivered before the port changes anything they depend on.
    service();
    if (state_->port_log_on) state_->port_log.emplace_back(port, value);
    if (!port_write(*state_, port, value)) {
        ++state_->unknown_port_accesses;
        return;
    }
    // The write may have changed the GRCG's mode or tiles, which the inline calls use as a copy.
    update_drawing_case();
}

uint8_t Machine::inp(uint16_t port) {
    service();
    const std::optional<uint8_t> value = port_read(*state_, port);
    if (!value) ++state_->unknown_port_accesses;
    return value.value_or(0xff);
}

// --- Time ----------------------------------------------------------------------------------

void Machine::service() {
    // Retrace handlers and the script make machine calls of their own, which would otherwise
    // deliver retraces inside a delivery.
    if (in_service_) return;
    in_service_ = true;
    State& s = *state_;
    if (script_ && !script_started_) {
        script_started_ = true;
        planes_skip_clock_ = s.clock.is_virtual;
        update_drawing_case();
        script_->advance(*this);
    }
    // Cleared before the clock is read: a retrace marked after this stays marked.
    retrace_due_.store(false, std::memory_order_relaxed);
    // Read once, so retraces that pass while the handlers run wait for the next service and the
    // loop has a fixed end.
    uint64_t passed = s.clock.passed();
    bool any = s.clock.delivered < passed;
    while (s.clock.delivered < passed) {
        ++s.clock.delivered;
        // Each passed retrace counts as delivered, but the handler runs only when the interrupt is
        // unmasked and armed. Arming lasts for one interrupt and is cleared before the call, so
        // that the handler can arm the next: of three retraces due, a handler that does not arm
        // again sees one.
        if (s.pic.retrace_unmasked() && s.crt.vsync_armed) {
            s.crt.vsync_armed = 0;
            s.vectors[0x0a].call();
        }
    }
    if (front_end_->lost_picture()) {
        if (frame_) frame_->forget();
        s.screen_changed = true;
    }
    // One picture at most for each service, however many retraces passed. If none passed,
    // screen_changed stays set until one does.
    if (any && (s.screen_changed || drawing_case_)) {
        s.screen_changed = false;
        present();
    }
    in_service_ = false;
}

void Machine::present() {
    if (!frame_) frame_ = std::make_unique<Frame>();
    // A front end that shows no screen is still called, but the work of updating the frame is
    // spared.
    if (!front_end_->shows_screen())
        front_end_->present(*frame_);
    else if (frame_->update(*state_))
        front_end_->present(*frame_);
}

void Machine::advance_retraces(uint32_t n) {
    // On the real clock n has no effect, and only the retraces that have really passed are
    // delivered.
    if (state_->clock.is_virtual) state_->clock.virtual_retraces += n;
    service();
}

uint64_t Machine::retrace_count() const {
    return state_->clock.passed();
}

// --- Vectors -------------------------------------------------------------------------------

InterruptVector Machine::dos_get_vector(uint8_t number) {
    service();
    return state_->vectors[number];
}

void Machine::dos_set_vector(uint8_t number, InterruptVector vector) {
    // Retraces already due go to the old handler before the new one takes its place.
    service();
    state_->vectors[number] = vector;
}

// --- Checks --------------------------------------------------------------------------------

uint32_t Machine::bracket_violations() const {
    return state_->bracket_violations;
}
uint32_t Machine::unknown_port_accesses() const {
    return state_->unknown_port_accesses;
}

void Machine::set_port_log(bool on) {
    state_->port_log_on = on;
    // Switching the log off keeps its entries for reading; switching it on starts an empty one.
    if (on) state_->port_log.clear();
}

const std::vector<std::pair<uint16_t, uint8_t>>& Machine::port_log() const {
    return state_->port_log;
}

int Machine::mouse_calls(int function) const {
    auto found = state_->mouse.calls.find(uint16_t(function));
    return found == state_->mouse.calls.end() ? 0 : found->second;
}

bool Machine::cursor_shown() const {
    return state_->mouse.shown();
}

State& Machine::state() {
    // A change through the reference could make the inline calls' copy of the tiles stale, so they
    // go out of line first.
    leave_drawing_case();
    // The packed screen may be changed through the state: the frame looks at all of it.
    state_->packed.wrote_all();
    return *state_;
}

const State& Machine::state() const {
    return *state_;
}

void Machine::update_drawing_case() {
    const State& s = *state_;
    // On the virtual clock a script that has not started yet starts at the next service.
    const bool clock_free = planes_skip_clock_ || !s.clock.is_virtual;
    // The inline calls check none of this themselves, so the case ends as soon as one condition
    // fails.
    if (!clock_free || !s.grcg.drawing_all_planes() || s.mouse.shown()) {
        leave_drawing_case();
        return;
    }
    if (!drawing_case_ && !s.clock.is_virtual) {
        // Started by the first drawing, so that a program that never draws has no thread;
        // the retraces before it are marked at once.
        if (!ticker_) {
            ticker_ = std::make_unique<RetraceTicker>(s.clock.start, retrace_hz, retrace_due_);
            retrace_due_.store(true, std::memory_order_relaxed);
        }
        ticker_->drawing(true);
    }
    drawing_case_ = true;
    // Copied at each call, also when the case already held, because a port write may have changed
    // the tiles alone.
    drawing_tiles_ = s.grcg.tile_word();
}

void Machine::leave_drawing_case() {
    // Outside the case there is nothing to undo, so callers need not ask first.
    if (!drawing_case_) return;
    // What was drawn in the case has not marked the screen.
    state_->screen_changed = true;
    if (ticker_) ticker_->drawing(false);
    drawing_case_ = false;
}

void Machine::set_front_end(std::unique_ptr<FrontEnd> front_end) {
    front_end_ = std::move(front_end);
    std::string unused;
    // A null front end stands for none, which keeps front_end_ set.
    if (!front_end_) front_end_ = make_none({config_.scale}, unused);
    front_end_->show_cursor(state_->mouse.shown());
    // The frame records what the former front end showed, which says nothing about the new one.
    if (frame_) frame_->forget();
    state_->screen_changed = true;  // a new front end shows the screen at the next retrace
}

void Machine::set_window_title(const std::string& title) {
    front_end_->set_title(title);
}

void Machine::bell() {
    front_end_->bell();
}

void Machine::render_rgba(uint32_t* pixels) const {
    // Draws the state as it stands without service(), so taking a picture delivers no retrace.
    render_rows(*state_, pixels);
}

}  // namespace machine
