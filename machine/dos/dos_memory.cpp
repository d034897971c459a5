/*
 * Keeps a DOS machine's memory as a chain of control blocks stored in the machine's own bytes. A
 * header takes one paragraph of 16 bytes and its block follows, so the next header lies at segment
 * + paragraphs + 1. A new machine gets a first chain, and allocating, freeing and measuring each
 * walk the chain anew instead of keeping a list beside it. A chain that cannot be followed to its
 * last block counts as empty, so allocation then returns 0 and freeing fails.
 */
#include "machine/dos/dos_memory.h"

namespace machine {
namespace {

constexpr uint32_t linear(uint16_t segment, uint16_t offset = 0) {
    return uint32_t(segment) * 16 + offset;
}

// The blocks of a new machine, in paragraphs.
constexpr uint16_t dos_block_size = 0x00ff;
constexpr uint16_t shell_block_size = 0x00bf;
constexpr uint16_t shell_environment_size = 0x0010;

}  // namespace

// Words are stored low byte first: 4d 08 00 ff 00 reads as kind 'M', owner 8 and 0xff paragraphs.
// The caller must supply at least five bytes.
MemoryBlock memory_block(uint16_t segment, const uint8_t* bytes) {
    return {segment, char(bytes[0]), uint16_t(bytes[1] | bytes[2] << 8),
            uint16_t(bytes[3] | bytes[4] << 8)};
}

std::optional<uint16_t> first_control_block(FarPtr list_of_lists, const FarReader& read) {
    const uint8_t* word =
        read(FarPtr{list_of_lists.segment, uint16_t(list_of_lists.offset - 2)}, 2);
    if (!word) return std::nullopt;
    return uint16_t(word[0] | word[1] << 8);
}

ChainEnd walk_memory_chain(uint32_t first, const ControlBlockReader& read,
                           const MemoryBlockVisitor& visit) {
    // The 32-bit counter lets a step past 0xffff end the loop instead of wrapping to low memory.
    // Each step adds at least one, so even damaged headers cannot make the walk endless.
    for (uint32_t segment = first; segment <= 0xffff;) {
        const uint8_t* bytes = read(uint16_t(segment));
        if (!bytes) return ChainEnd::broken;
        const MemoryBlock block = memory_block(uint16_t(segment), bytes);
        if (block.kind != 'M' && block.kind != 'Z') return ChainEnd::broken;
        // The visitor is asked before the end is tested, so refusing the last block still gives
        // `stopped`.
        if (!visit(block)) return ChainEnd::stopped;
        if (block.last()) return ChainEnd::last;
        segment += uint32_t(block.paragraphs) + 1;
    }
    return ChainEnd::broken;
}

MemoryBytes DosMemory::fresh(int memory_kb) {
    MemoryBytes bytes(std::size_t(memory_kb) * 1024);
    DosMemory memory(bytes);
    memory.set_word(linear(list_of_lists_segment, list_of_lists_offset - 2), first_mcb_segment);

    uint16_t segment = first_mcb_segment;
    memory.write({segment, 'M', dos_owner, dos_block_size});
    segment = uint16_t(segment + dos_block_size + 1);
    // The shell's owner number is the segment just after its header; its environment carries the
    // same number, so free_owner releases both.
    uint16_t shell = uint16_t(segment + 1);
    memory.write({segment, 'M', shell, shell_block_size});
    segment = uint16_t(segment + shell_block_size + 1);
    memory.write({segment, 'M', shell, shell_environment_size});
    segment = uint16_t(segment + shell_environment_size + 1);
    uint32_t paragraphs = uint32_t(memory_kb) * 64;
    // The last block takes what remains less its own header: 640 KB is 0xa000 paragraphs, and the
    // block ends exactly there. The memory must reach beyond this header, or the subtraction
    // wraps.
    memory.write({segment, 'Z', 0, uint16_t(paragraphs - segment - 1)});
    return bytes;
}

uint16_t DosMemory::word(uint32_t at) const {
    if (at + 2 > bytes_.size()) return 0;
    return uint16_t(bytes_[at] | bytes_[at + 1] << 8);
}

void DosMemory::set_word(uint32_t at, uint16_t value) {
    if (at + 2 > bytes_.size()) return;
    bytes_[at] = uint8_t(value);
    bytes_[at + 1] = uint8_t(value >> 8);
}

void DosMemory::write(const MemoryBlock& block) {
    uint32_t at = linear(block.segment);
    if (at + control_block_bytes > bytes_.size()) return;
    bytes_[at] = uint8_t(block.kind);
    set_word(at + 1, block.owner);
    set_word(at + 3, block.paragraphs);
}

std::vector<MemoryBlock> DosMemory::chain() const {
    std::vector<MemoryBlock> blocks;
    // A block whose memory runs past the end stops the walk, which then ends short of 'Z'.
    const ChainEnd end = walk_memory_chain(
        word(linear(list_of_lists_segment, list_of_lists_offset - 2)),
        [&](uint16_t segment) -> const uint8_t* {
            uint32_t at = linear(segment);
            return at + control_block_bytes <= bytes_.size() ? bytes_.data() + at : nullptr;
        },
        [&](const MemoryBlock& block) {
            if (linear(block.block()) + uint32_t(block.paragraphs) * 16 > bytes_.size())
                return false;
            blocks.push_back(block);
            return true;
        });
    // A partial chain is never handed out, so callers cannot change blocks on the strength of half
    // a walk.
    if (end != ChainEnd::last) return {};
    return blocks;
}

// The first free block that is large enough is taken. Owner 0 marks a free block, so the caller
// passes another number.
uint16_t DosMemory::allocate(uint16_t paragraphs, uint16_t owner) {
    for (MemoryBlock mcb : chain()) {
        if (mcb.owner != 0 || mcb.paragraphs < paragraphs) continue;
        if (mcb.paragraphs > paragraphs) {
            // Splitting 100 paragraphs for a request of 30 leaves 69, as the new header takes one.
            // The rest inherits the kind before the front part becomes 'M', so a final 'Z' stays
            // at the end.
            write({uint16_t(mcb.segment + paragraphs + 1), mcb.kind, 0,
                   uint16_t(mcb.paragraphs - paragraphs - 1)});
            mcb.kind = 'M';
            mcb.paragraphs = paragraphs;
        }
        mcb.owner = owner;
        write(mcb);
        return mcb.block();
    }
    return 0;
}

// Takes the segment that allocate returned, not that of the header; an unknown or already free
// block gives false.
bool DosMemory::free(uint16_t block_segment) {
    std::vector<MemoryBlock> blocks = chain();
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].block() != block_segment) continue;
        if (blocks[i].owner == 0) return false;
        // Merge with the free neighbours: the first free block of the run absorbs the rest.
        std::size_t first = i;
        while (first > 0 && blocks[first - 1].owner == 0) --first;
        std::size_t last = i;
        while (last + 1 < blocks.size() && blocks[last + 1].owner == 0) ++last;
        MemoryBlock merged = blocks[first];
        merged.owner = 0;
        // When the run reaches the end of the chain, the merged block must become its 'Z'.
        merged.kind = blocks[last].kind;
        // The headers inside the run become part of the block: headers at 0x100 and 0x110 with
        // 0x0f and 0x1f paragraphs merge into 0x2f.
        merged.paragraphs =
            uint16_t(blocks[last].segment + blocks[last].paragraphs - merged.segment);
        write(merged);
        return true;
    }
    return false;
}

void DosMemory::free_owner(uint16_t owner) {
    // Freeing may merge blocks and outdate the list being read, so the search starts over after
    // each success and ends when a pass frees nothing.
    for (bool freed = true; freed;) {
        freed = false;
        for (const MemoryBlock& mcb : chain()) {
            if (mcb.owner == owner && free(mcb.block())) {
                freed = true;
                break;
            }
        }
    }
}

uint16_t DosMemory::largest_free() const {
    uint16_t largest = 0;
    for (const MemoryBlock& mcb : chain())
        if (mcb.owner == 0 && mcb.paragraphs > largest) largest = mcb.paragraphs;
    return largest;
}

}  // namespace machine
