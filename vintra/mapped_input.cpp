#include "vintra/mapped_input.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <limits>

namespace vintra {

namespace {

// The map a bus error may come from; one run maps one input at a time.
struct Watched {
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0};
    std::uintptr_t page_size = 4096;
    // The lowest offset from begin whose page was lost, or the largest size_t.
    std::atomic<std::size_t> lost{std::numeric_limits<std::size_t>::max()};
};
static_assert(std::atomic<std::uintptr_t>::is_always_lock_free);
Watched watched;
struct sigaction before_ours {};

// A page of the map that the file no longer backs is replaced by zeros, and the fault's access
// then goes on; any other bus error goes to the action there was before.
void on_bus_error(int signal, siginfo_t* info, void*) {
    const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
    const std::uintptr_t begin = watched.begin, end = watched.end;
    if (info->si_code > 0 && at >= begin && at < end) {
        const std::uintptr_t page = at & ~(watched.page_size - 1);
        if (::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
            watched.lost = std::min<std::size_t>(watched.lost, page - begin);
            return;
        }
    }
    ::sigaction(SIGBUS, &before_ours, nullptr);
    if (info->si_code <= 0) ::raise(signal);
}

}  // namespace

MappedInput::MappedInput(std::FILE* in) {
    const int descriptor = ::fileno(in);
    struct stat status {};
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return;
    const off_t start = ::lseek(descriptor, 0, SEEK_CUR);
    if (start < 0 || status.st_size <= start) return;
    const off_t page = off_t(::sysconf(_SC_PAGESIZE));
    const off_t from = start / page * page;
    const std::size_t length = std::size_t(status.st_size - from);
    void* base = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, descriptor, from);
    if (base == MAP_FAILED) return;
    struct sigaction ours {};
    ours.sa_sigaction = on_bus_error;
    ours.sa_flags = SA_SIGINFO;
    sigemptyset(&ours.sa_mask);
    if (::sigaction(SIGBUS, &ours, &before_ours) != 0) {
        ::munmap(base, length);
        return;
    }
    descriptor_ = descriptor;
    base_ = base;
    length_ = length;
    data_ = static_cast<const uint8_t*>(base) + (start - from);
    size_ = std::size_t(status.st_size - start);
    start_ = start;
    watched.lost = std::numeric_limits<std::size_t>::max();
    watched.page_size = std::uintptr_t(page);
    watched.begin = reinterpret_cast<std::uintptr_t>(base);
    watched.end = reinterpret_cast<std::uintptr_t>(base) + length;
}

MappedInput::~MappedInput() {
    if (!base_) return;
    watched.begin = 0;
    watched.end = 0;
    ::sigaction(SIGBUS, &before_ours, nullptr);
    ::munmap(base_, length_);
}

std::size_t MappedInput::intact() const {
    const std::size_t lead = std::size_t(data_ - static_cast<const uint8_t*>(base_));
    std::size_t held = size_;
    if (const std::size_t lost = watched.lost; lost != std::numeric_limits<std::size_t>::max()) {
        held = std::min(held, lost > lead ? lost - lead : 0);
    }
    // A shrunk file's last page reads as zeros past its end without a fault.
    struct stat status {};
    if (::fstat(descriptor_, &status) == 0) {
        held = std::min(held, status.st_size > start_ ? std::size_t(status.st_size - start_) : 0);
    }
    return held;
}

}  // namespace vintra
