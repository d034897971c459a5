// DOS conventional memory: the list of lists and the chain of memory control blocks, kept in the
// machine's byte array exactly as DOS lays them out.
//
// A control block is one paragraph before the memory it describes: byte 0 'M' (more follow) or
// 'Z' (last), word 1 the owner (0 free), word 3 the size in paragraphs. The next control block is
// at segment + size + 1.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "machine/dos/memory_bytes.h"

namespace machine {

// A real-mode far address.
struct FarPtr {
    uint16_t segment = 0;
    uint16_t offset = 0;
    bool is_null() const { return segment == 0 && offset == 0; }
    bool operator==(const FarPtr&) const = default;
};

// An interrupt vector: a routine and the context it was installed with. A handler chains the
// previous vector by calling `call()` on the copy it saved.
struct InterruptVector {
    void (*routine)(void* context) = nullptr;
    void* context = nullptr;
    void call() const {
        if (routine) routine(context);
    }
    bool operator==(const InterruptVector&) const = default;
};

constexpr uint16_t list_of_lists_segment = 0x0080;
constexpr uint16_t list_of_lists_offset = 0x0026;
constexpr uint16_t first_mcb_segment = 0x0100;
constexpr uint16_t dos_owner = 0x0008;
constexpr int smallest_memory_kb = 16;
constexpr int largest_memory_kb = 640;

constexpr uint32_t control_block_bytes = 16;

// One memory control block of the chain.
struct MemoryBlock {
    uint16_t segment = 0;  // of the control block; its memory starts at segment + 1
    char kind = 0;         // 'M', or 'Z' for the last
    uint16_t owner = 0;    // 0 = free
    uint16_t paragraphs = 0;
    uint16_t block() const { return uint16_t(segment + 1); }
    bool last() const { return kind == 'Z'; }
};

// The fields of the control block at `segment`, from its bytes, whatever its kind.
MemoryBlock memory_block(uint16_t segment, const uint8_t* bytes);

// `length` bytes of memory from a far address, or null when they are not all inside memory.
using FarReader = std::function<const uint8_t*(FarPtr at, uint32_t length)>;
// A control block's 16 bytes, or null when they are not inside memory.
using ControlBlockReader = std::function<const uint8_t*(uint16_t segment)>;
// Called for each block in chain order; false stops the walk there.
using MemoryBlockVisitor = std::function<bool(const MemoryBlock&)>;

enum class ChainEnd {
    last,     // the 'Z' block was visited
    stopped,  // the visitor stopped the walk
    broken,   // a block outside memory or past segment FFFFh, or neither 'M' nor 'Z'
};

// The segment of the first control block, the word just before the list of lists; none when
// that word cannot be read.
std::optional<uint16_t> first_control_block(FarPtr list_of_lists, const FarReader& read);

// Walks the chain from the control block at `first`; a broken block is not visited.
ChainEnd walk_memory_chain(uint32_t first, const ControlBlockReader& read,
                           const MemoryBlockVisitor& visit);

class DosMemory {
  public:
    explicit DosMemory(std::span<uint8_t> bytes) : bytes_(bytes) {}

    // A new machine's memory: the list of lists, then a DOS block, the command processor's
    // block owned by itself, its environment, and one free block to the end.
    static MemoryBytes fresh(int memory_kb);

    // The chain from the first block; empty when it is broken (a bad kind byte, a block past the
    // end of memory, or no 'Z' block).
    std::vector<MemoryBlock> chain() const;
    uint16_t allocate(uint16_t paragraphs, uint16_t owner);  // the block's segment, or 0
    bool free(uint16_t block_segment);
    void free_owner(uint16_t owner);
    uint16_t largest_free() const;  // paragraphs

    uint16_t word(uint32_t linear) const;
    void set_word(uint32_t linear, uint16_t value);

  private:
    void write(const MemoryBlock& block);

    std::span<uint8_t> bytes_;
};

}  // namespace machine
