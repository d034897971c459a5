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

std::vector<uint8_t> DosMemory::fresh(int memory_kb) {
    std::vector<uint8_t> bytes(std::size_t(memory_kb) * 1024, 0);
    DosMemory memory(bytes);
    memory.set_word(linear(list_of_lists_segment, list_of_lists_offset - 2), first_mcb_segment);

    uint16_t segment = first_mcb_segment;
    memory.write({segment, 'M', dos_owner, dos_block_size});
    segment = uint16_t(segment + dos_block_size + 1);
    uint16_t shell = uint16_t(segment + 1);
    memory.write({segment, 'M', shell, shell_block_size});
    segment = uint16_t(segment + shell_block_size + 1);
    memory.write({segment, 'M', shell, shell_environment_size});
    segment = uint16_t(segment + shell_environment_size + 1);
    uint32_t paragraphs = uint32_t(memory_kb) * 64;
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

std::optional<Mcb> DosMemory::read(uint16_t segment) const {
    uint32_t at = linear(segment);
    if (at + 16 > bytes_.size()) return std::nullopt;
    Mcb mcb{segment, bytes_[at], word(at + 1), word(at + 3)};
    if (mcb.kind != 'M' && mcb.kind != 'Z') return std::nullopt;
    if (linear(mcb.block(), 0) + uint32_t(mcb.size) * 16 > bytes_.size()) return std::nullopt;
    return mcb;
}

void DosMemory::write(const Mcb& mcb) {
    uint32_t at = linear(mcb.segment);
    if (at + 16 > bytes_.size()) return;
    bytes_[at] = mcb.kind;
    set_word(at + 1, mcb.owner);
    set_word(at + 3, mcb.size);
}

std::vector<Mcb> DosMemory::chain() const {
    std::vector<Mcb> blocks;
    uint32_t segment = word(linear(list_of_lists_segment, list_of_lists_offset - 2));
    while (segment < 0x10000) {
        std::optional<Mcb> mcb = read(uint16_t(segment));
        if (!mcb) return {};
        blocks.push_back(*mcb);
        if (mcb->last()) return blocks;
        segment += uint32_t(mcb->size) + 1;
    }
    return {};
}

uint16_t DosMemory::allocate(uint16_t paragraphs, uint16_t owner) {
    for (Mcb mcb : chain()) {
        if (mcb.owner != 0 || mcb.size < paragraphs) continue;
        if (mcb.size > paragraphs) {
            write({uint16_t(mcb.segment + paragraphs + 1), mcb.kind, 0,
                   uint16_t(mcb.size - paragraphs - 1)});
            mcb.kind = 'M';
            mcb.size = paragraphs;
        }
        mcb.owner = owner;
        write(mcb);
        return mcb.block();
    }
    return 0;
}

bool DosMemory::free(uint16_t block_segment) {
    std::vector<Mcb> blocks = chain();
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].block() != block_segment) continue;
        if (blocks[i].owner == 0) return false;
        // Merge with the free neighbours: the first free block of the run absorbs the rest.
        std::size_t first = i;
        while (first > 0 && blocks[first - 1].owner == 0) --first;
        std::size_t last = i;
        while (last + 1 < blocks.size() && blocks[last + 1].owner == 0) ++last;
        Mcb merged = blocks[first];
        merged.owner = 0;
        merged.kind = blocks[last].kind;
        merged.size = uint16_t(blocks[last].segment + blocks[last].size - merged.segment);
        write(merged);
        return true;
    }
    return false;
}

void DosMemory::free_owner(uint16_t owner) {
    for (bool freed = true; freed;) {
        freed = false;
        for (const Mcb& mcb : chain()) {
            if (mcb.owner == owner && free(mcb.block())) {
                freed = true;
                break;
            }
        }
    }
}

uint16_t DosMemory::largest_free() const {
    uint16_t largest = 0;
    for (const Mcb& mcb : chain())
        if (mcb.owner == 0 && mcb.size > largest) largest = mcb.size;
    return largest;
}

}  // namespace machine
