// DOS: memory, the near heap, and the file services and command processor it forwards to.
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <new>

#include "machine/dos/child_process.h"
#include "machine/dos/command_processor.h"
#include "machine/dos/dos_files.h"
#include "machine/dos/dos_memory.h"
#include "machine/host/child_session.h"
#include "machine/host/image_lock.h"
#include "machine/host/machine.h"
#include "machine/host/state.h"
#include "machine/host/stop_signals.h"

namespace machine {

FarPtr Machine::dos_list_of_lists() {
    service();
    return {list_of_lists_segment, list_of_lists_offset};
}

uint16_t Machine::dos_allocate(uint16_t paragraphs) {
    service();
    // Once the program has ended the host allocates as DOS itself: a block of owner 0 would
    // look free, and DOS's blocks are no program's to free.
    uint16_t owner = state_->program_psp != 0 ? state_->program_psp : dos_owner;
    return DosMemory(state_->memory).allocate(paragraphs, owner);
}

bool Machine::dos_free(uint16_t segment) {
    service();
    return DosMemory(state_->memory).free(segment);
}

// Rounds up to whole 16-byte paragraphs: 17 bytes become (17 + 15) / 16 = 2. The sum is done in 64
// bits because a request near 4 GB would wrap in 32 and come out tiny.
FarPtr Machine::farmalloc(uint32_t bytes) {
    uint32_t paragraphs = (uint64_t(bytes) + 15) / 16;
    // The largest request accepted is 0xffff paragraphs, 1,048,560 bytes. One byte more makes
    // 0x10000, which the cast below would cut to 0.
    if (bytes == 0 || paragraphs > 0xffff) return {};
    uint16_t segment = dos_allocate(uint16_t(paragraphs));
    return {segment, 0};
}

// Takes only pointers of the form farmalloc returns, a segment with offset 0. A null pointer or
// one into the middle of a block is ignored.
void Machine::farfree(FarPtr block) {
    if (block.offset == 0 && block.segment != 0) dos_free(block.segment);
}

// Reports the largest single block, not the sum of the free ones. 0x9000 free paragraphs give
// 0x90000 bytes, hence the 32-bit result.
uint32_t Machine::farcoreleft() {
    service();
    return uint32_t(DosMemory(state_->memory).largest_free()) * 16;
}

// Translates segment:offset to a host pointer, so 1234:0010 is byte 0x12350. The address does not
// wrap at 1 MB. The whole range must lie inside memory or the result is null, and the 64-bit sum
// keeps a huge length from wrapping past the check.
uint8_t* Machine::far_bytes(FarPtr p, uint32_t length) {
    uint64_t at = uint64_t(p.segment) * 16 + p.offset;
    if (at + length > state_->memory.size()) return nullptr;
    return state_->memory.data() + at;
}

// Runs its work once; later calls return at the flag.
void Machine::end_program() {
    if (program_ended_) return;
    program_ended_ = true;
    // The blocks are found by their owner, so they must be freed before the PSP is cleared. From
    // then on dos_allocate uses dos_owner, and the snapshot is taken with the program's blocks
    // already released.
    DosMemory(state_->memory).free_owner(state_->program_psp);
    state_->program_psp = 0;
    if (config_.snapshot.empty()) return;
    std::string error;
    if (!write_snapshot(config_.snapshot, error)) {
        print_escaped(stderr, "%s\n", error.c_str());
        snapshot_failed_ = true;
    }
}

// --- Near heap -----------------------------------------------------------------------------

void* Machine::near_alloc(uint32_t bytes) {
    NearHeap& heap = state_->near_heap;
    // Keeps used at or below budget, so the subtraction cannot wrap. With a budget of 100 and 60
    // used, 40 bytes fit and 41 return null.
    if (bytes > heap.budget - heap.used) return nullptr;
    // A zero-byte request still gets an address of its own, but is charged nothing.
    void* block = ::operator new(bytes == 0 ? 1 : bytes, std::nothrow);
    if (!block) return nullptr;
    heap.blocks[block] = bytes;
    heap.used += bytes;
    return block;
}

// Only addresses in the block table are released, so null or a foreign pointer does nothing. The
// size is read from the entry before it is erased.
void Machine::near_free(void* block) {
    NearHeap& heap = state_->near_heap;
    auto found = heap.blocks.find(block);
    if (found == heap.blocks.end()) return;
    heap.used -= found->second;
    heap.blocks.erase(found);
    ::operator delete(block);
}

uint16_t Machine::coreleft() {
    const NearHeap& heap = state_->near_heap;
    uint32_t left = heap.budget - heap.used;
    // Clamped because a plain cast would drop the high bits: 0x12345 bytes left would read as
    // 0x2345.
    return uint16_t(left > 0xffff ? 0xffff : left);
}

// --- Files and the command processor -------------------------------------------------------

std::FILE* Machine::fopen(const char* name, const char* mode) {
    service();
    return files_->fopen(name, mode);
}
int Machine::stat(const char* name, DosStat* result) {
    service();
    return files_->stat(name, result);
}
bool Machine::getcwd(char* buffer, std::size_t size) {
    return files_->getcwd(buffer, size);
}
bool Machine::findfirst(const char* pattern, uint8_t attrib, FindRecord* record) {
    service();
    return files_->findfirst(pattern, attrib, record);
}
bool Machine::findnext(FindRecord* record) {
    service();
    return files_->findnext(record);
}
int Machine::remove(const char* name) {
    service();
    return files_->remove(name);
}
std::string Machine::host_path(const char* name) {
    return files_->host_path(name);
}

// The callback writes an image received over the session only if its bytes pass the soundness
// check. It captures this, so the session must not outlive the Machine. On failure the reason is
// printed and the result is null.
std::unique_ptr<ChildSession> Machine::open_child_session() {
    const std::string key = right_ ? right_->key() : "";
    std::string error;
    auto session = ChildSession::open(
        key,
        [this](std::string_view bytes, std::string& why) {
            if (sound_image_bytes(bytes)) return commit_image(bytes, why);
            why = "the machine image a program sent is damaged; it is not written";
            return false;
        },
        error);
    if (!session) say(error + "; nothing was run");
    return session;
}

// Brackets the child with the image exchange: write the image, run, read it back. A pending stop
// signal returns 128 plus its number, so signal 2 gives 130 and run is never called.
int Machine::run_child(const std::function<int()>& run) {
    // A program asked to stop starts nothing more.
    if (stop_signal() != 0) return 128 + stop_signal();
    std::string error;
    // The child must find the current state, so a failed write cancels the run.
    if (right_) {
        if (!write_image(image_path_, true, error)) {
            say(error + "; nothing was run");
            return -1;
        }
    }
    const int status = run();
    // Done whatever the status, even 127 for a child that did not start. A failed read is reported
    // but does not change the returned status.
    if (right_) {
        std::string back;
        if (read_back_image(image_path_, back))
            right_->saw_image();
        else
            say(back);
    }
    // Time spent in the child is not replayed as a burst of retraces.
    state_->clock.delivered = state_->clock.passed();
    return status;
}

std::string Machine::absolute_image_path() const {
    return image_path_.empty() ? "" : std::filesystem::absolute(image_path_).string();
}

int Machine::run_command_processor(const char* command_line) {
    service();
    const std::unique_ptr<ChildSession> session = open_child_session();
    if (!session) return -1;
    ShellStart start;
    std::string failure;
    if (!plan_command_processor(command_line, session->link_to(shell_helper()),
                                session->socket_path(), start, failure)) {
        say(failure);
        return -1;
    }
    std::error_code error;
    // The error_code overload keeps an unreadable current folder from throwing here.
    const ShellRun shell{std::filesystem::current_path(error).string(), start.shell,
                         absolute_image_path()};
    return run_child([&] {
        // Lives inside the callback, so it exists only once run_child has decided to go ahead and
        // is gone before the image is read back.
        const KeyboardToChild keyboard;
        const pid_t launcher = start_child_process(start.launcher, keyboard);
        if (launcher < 0) {
            say("`" + start.launcher.arguments[0] + "' could not be started");
            return 127;
        }
        const int status = session->serve_shell(launcher, shell, failure);
        if (status == -1) say(failure);
        return status;
    });
}

int Machine::run_program(const std::vector<std::string>& arguments, const std::string& folder,
                         const std::vector<std::string>& environment) {
    service();
    const std::unique_ptr<ChildSession> session = open_child_session();
    if (!session) return -1;
    ChildStart start{arguments, folder, environment};
    if (right_) {
        // Absolute, for a child that starts in another folder.
        start.environment.push_back("PC98_MACHINE=" + absolute_image_path());
        start.environment.push_back(std::string(lock_socket_variable) + "=" +
                                    session->socket_path());
    }
    return run_child([&] {
        const KeyboardToChild keyboard;
        const pid_t child = start_child_process(start, keyboard);
        return child < 0 ? 127 : session->serve_program(child);
    });
}

// The qualifier is needed: an unqualified call would find this member and recurse forever.
int Machine::stop_signal() const {
    return machine::stop_signal();
}

// The message is passed as an argument, not as the format, so percent signs in it print as they
// are.
void Machine::say(const std::string& message) const {
    print_escaped(stderr, "%s: %s\n", program_name_.empty() ? "machine" : program_name_.c_str(),
                  message.c_str());
}

// --- Console -------------------------------------------------------------------------------

void Machine::console_write(std::string_view text) {
    service();
    const std::string shown = state_->console.filter(text);
    // Written by length, so a zero byte in the text does not end the output.
    std::fwrite(shown.data(), 1, shown.size(), stdout);
}

// Returns the length of the formatted text before the console filters it, or -1 with nothing
// written when formatting fails.
int Machine::console_printf(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const std::optional<std::string> text = vformat(format, args);
    va_end(args);
    if (!text) return -1;
    console_write(*text);
    return int(text->size());
}

uint32_t Machine::text_screen_clears() const {
    return state_->console.clears();
}

}  // namespace machine
