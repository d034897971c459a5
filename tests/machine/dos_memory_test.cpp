/*
 * Reads DOS memory as a program would, by walking the chain of control blocks in the machine's own
 * memory, and compares what it finds with what the allocation calls report. Most tests take a
 * snapshot of the chain, allocate, free or end the program, and walk it again. Sizes count
 * paragraphs of 16 bytes, and a block takes up one more for its control block. The last test
 * covers the near heap, which is only a budget of bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "machine/host/machine.h"
#include "machine/host/state.h"
#include "quiet_machine.h"

namespace machine {
namespace {

// A copy of one control block, so a snapshot stays valid after the chain changes. The size leaves
// out the control block itself.
struct Block {
    char kind;
    uint16_t owner;
    uint16_t size;
    bool operator==(const Block&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Block& b) {
    return out << b.kind << " owner " << b.owner << " size " << b.size;
}

// Low byte first. An address outside memory also reads as 0, so 0 alone does not prove that the
// word was there.
uint16_t word_at(Machine& m, FarPtr p) {
    uint8_t* bytes = m.far_bytes(p, 2);
    return bytes ? uint16_t(bytes[0] | bytes[1] << 8) : 0;
}

// Walks the chain the way a program does: the word before the list of lists is the first
// control block; each next one lies at segment + size + 1.
std::vector<Block> walk(Machine& m) {
    FarPtr lists = m.dos_list_of_lists();
    std::vector<Block> blocks;
    const ChainEnd end = walk_memory_chain(
        word_at(m, {lists.segment, uint16_t(lists.offset - 2)}),
        [&](uint16_t segment) {
            return m.far_bytes({segment, 0}, control_block_bytes);
        },
        [&](const MemoryBlock& b) {
            blocks.push_back({b.kind, b.owner, b.paragraphs});
            return true;
        });
    // Records the failure without stopping, so the caller still gets the blocks read before the
    // break.
    if (end != ChainEnd::last) ADD_FAILURE() << "chain broken after " << blocks.size() << " blocks";
    return blocks;
}

// Splitting a block or merging two leaves this sum unchanged, because every control block is
// counted with its memory.
uint32_t total_paragraphs(const std::vector<Block>& blocks) {
    uint32_t total = 0;
    for (const Block& b : blocks) total += b.size + 1u;
    return total;
}

class DosMemoryTest : public ::testing::Test {
  protected:
    Machine m{test_support::quiet_config()};
};

TEST_F(DosMemoryTest, NewMachineChain) {
    FarPtr lists = m.dos_list_of_lists();
    EXPECT_EQ(lists, (FarPtr{0x0080, 0x0026}));
    EXPECT_EQ(word_at(m, {0x0080, 0x0024}), 0x0100);
    std::vector<Block> blocks = walk(m);
    ASSERT_EQ(blocks.size(), 5u);
    EXPECT_EQ(blocks[0].owner, 0x0008);  // DOS
    // The next control block is at 0x0100 + size + 1, and the memory it describes starts one
    // segment later.
    uint16_t shell = uint16_t(0x0100 + blocks[0].size + 2);
    EXPECT_EQ(blocks[1].owner, shell);  // the command processor owns itself
    EXPECT_EQ(blocks[2].owner, shell);  // and its environment
    EXPECT_EQ(blocks[3].size, 0x1000);  // the running program's block
    EXPECT_EQ(blocks[4].kind, 'Z');
    EXPECT_EQ(blocks[4].owner, 0);
    // A kilobyte is 64 paragraphs, so the chain must end exactly at segment 0xa000, with no gap or
    // overlap.
    EXPECT_EQ(0x0100 + total_paragraphs(blocks), 640u * 64);
}

TEST_F(DosMemoryTest, AllocateSplitsAndFreeMerges) {
    std::vector<Block> start = walk(m);
    uint16_t psp = start[3].owner;
    uint32_t free_at_start = m.farcoreleft();
    EXPECT_EQ(free_at_start, start[4].size * 16u);

    uint16_t a = m.dos_allocate(0x100);
    uint16_t b = m.dos_allocate(0x200);
    uint16_t c = m.dos_allocate(0x300);
    ASSERT_NE(a, 0);
    // The 0x100 paragraphs of the first block are followed by one for the second block's control
    // block.
    EXPECT_EQ(b, a + 0x101);
    EXPECT_EQ(c, b + 0x201);
    std::vector<Block> blocks = walk(m);
    ASSERT_EQ(blocks.size(), 8u);
    EXPECT_EQ(blocks[4], (Block{'M', psp, 0x100}));
    EXPECT_EQ(blocks[6], (Block{'M', psp, 0x300}));
    EXPECT_EQ(blocks[7].owner, 0);
    EXPECT_EQ(blocks[7].kind, 'Z');

    EXPECT_TRUE(m.dos_free(b));   // a hole between two used blocks
    EXPECT_FALSE(m.dos_free(b));  // not twice
    // Both neighbours are in use, so nothing merges: the block keeps its place and size and only
    // its owner becomes 0.
    EXPECT_EQ(walk(m)[5], (Block{'M', 0, 0x200}));
    // First fit: a smaller block goes into the hole and splits it.
    uint16_t d = m.dos_allocate(0x80);
    EXPECT_EQ(d, b);
    // The rest of the hole pays for its own control block: 0x200 - 0x80 - 1 = 0x17f.
    EXPECT_EQ(walk(m)[6], (Block{'M', 0, 0x200 - 0x80 - 1}));

    EXPECT_TRUE(m.dos_free(a));
    EXPECT_TRUE(m.dos_free(d));  // merges with the free block before it and the one after
    blocks = walk(m);
    ASSERT_EQ(blocks.size(), 7u);
    // Three blocks became one and two control blocks turned into memory: 0x100 + 0x80 + 0x17f + 2
    // = 0x301.
    EXPECT_EQ(blocks[4], (Block{'M', 0, 0x100 + 0x200 + 1}));
    EXPECT_TRUE(m.dos_free(c));  // merges with both neighbours into one last block
    blocks = walk(m);
    ASSERT_EQ(blocks.size(), 5u);
    EXPECT_EQ(blocks, start);
    EXPECT_EQ(m.farcoreleft(), free_at_start);
}

TEST_F(DosMemoryTest, FreeRefusesWhatIsNotABlock) {
    uint16_t a = m.dos_allocate(0x10);
    // Only the exact segment that was handed out is accepted; this one lies inside the block.
    EXPECT_FALSE(m.dos_free(a + 1));
    EXPECT_FALSE(m.dos_free(0));
    EXPECT_FALSE(m.dos_free(0xffff));
    EXPECT_TRUE(m.dos_free(a));
}

TEST_F(DosMemoryTest, ExactFitTakesTheWholeBlock) {
    // Nothing is left over to split off, so the block stays the last one, keeps its 'Z' and only
    // changes owner.
    uint16_t whole = uint16_t(m.farcoreleft() / 16);
    uint16_t a = m.dos_allocate(whole);
    ASSERT_NE(a, 0);
    EXPECT_EQ(m.farcoreleft(), 0u);
    EXPECT_EQ(walk(m).back(), (Block{'Z', walk(m)[3].owner, whole}));
    EXPECT_EQ(m.dos_allocate(1), 0);
}

TEST_F(DosMemoryTest, FarmallocRoundsUpToParagraphs) {
    uint32_t before = m.farcoreleft();
    FarPtr p = m.farmalloc(17);
    ASSERT_FALSE(p.is_null());
    EXPECT_EQ(p.offset, 0);
    EXPECT_EQ(m.farcoreleft(), before - 3 * 16);  // two paragraphs and a control block
    EXPECT_TRUE(m.farmalloc(0).is_null());
    EXPECT_TRUE(m.farmalloc(before + 1).is_null());
    // This is 0x10000 paragraphs, which would become 0 if cut to 16 bits.
    EXPECT_TRUE(m.farmalloc(0x100000).is_null());
    m.farfree(p);
    EXPECT_EQ(m.farcoreleft(), before);
}

TEST_F(DosMemoryTest, FarBytesStayInsideConventionalMemory) {
    // Segment 0x9fff is the last paragraph below 640 KB: 16 bytes end exactly at the limit and a
    // 17th crosses it.
    EXPECT_NE(m.far_bytes({0x9fff, 0}, 16), nullptr);
    EXPECT_EQ(m.far_bytes({0x9fff, 0}, 17), nullptr);
    EXPECT_EQ(m.far_bytes({0xa000, 0}, 1), nullptr);
    // The linear address is 0x10ffef. Wrapped to 20 bits it would be 0x0ffef, inside memory, so
    // this shows that it is refused and not wrapped.
    EXPECT_EQ(m.far_bytes({0xffff, 0xffff}, 1), nullptr);
    EXPECT_EQ(m.far_bytes({0x9fff, 15}, 1), m.far_bytes({0, 0}, 1) + 640 * 1024 - 1);
}

TEST_F(DosMemoryTest, EndProgramFreesItsBlocksAndKeepsResidentOnes) {
    std::vector<Block> start = walk(m);
    uint16_t resident = m.dos_allocate(4);
    // The control block is one segment below the memory, with the owner's low byte at 1 and its
    // high byte at 2.
    uint8_t* mcb = m.far_bytes({uint16_t(resident - 1), 0}, 16);
    mcb[1] = uint8_t(resident);  // the block now owns itself, as a resident driver does
    mcb[2] = uint8_t(resident >> 8);
    m.farmalloc(1000);
    m.farmalloc(2000);
    m.end_program();
    std::vector<Block> blocks = walk(m);
    // Three blocks of DOS and the command processor, the freed program block, the resident one and
    // the free rest. The resident block keeps the two free ones from merging.
    ASSERT_EQ(blocks.size(), 6u);
    EXPECT_EQ(blocks[3].owner, 0);  // the program's own block
    EXPECT_EQ(blocks[4], (Block{'M', resident, 4}));
    EXPECT_EQ(blocks[5].owner, 0);
    EXPECT_EQ(total_paragraphs(blocks), total_paragraphs(start));
    // With no program left, the host's blocks belong to DOS and are never taken twice.
    uint16_t host = m.dos_allocate(1);
    EXPECT_EQ(walk(m)[3], (Block{'M', 0x0008, 1}));
    // Had the first block been given owner 0, it would still count as free and this call would
    // return the same segment.
    EXPECT_NE(m.dos_allocate(1), host);
}

TEST(DosMemorySize, SmallMachines) {
    Config config = test_support::quiet_config(96);
    // This is 32 KB, so with 32 KB of memory below, the program alone would fill the machine.
    config.program_paragraphs = 0x0800;
    Machine m(config);
    EXPECT_EQ(0x0100 + total_paragraphs(walk(m)), 96u * 64);
    config.memory_kb = 32;  // too small for the program
    EXPECT_THROW(Machine{config}, std::invalid_argument);
    config.memory_kb = 1024;
    EXPECT_THROW(Machine{config}, std::invalid_argument);
}

TEST(NearHeap, BudgetIsSharedByAllBlocks) {
    Config config = test_support::quiet_config();
    config.near_heap_bytes = 1000;
    Machine m(config);
    EXPECT_EQ(m.coreleft(), 1000);
    void* a = m.near_alloc(600);
    ASSERT_NE(a, nullptr);
    std::memset(a, 1, 600);
    // One byte over the 400 that are left. The next request takes exactly 400, so blocks cost
    // nothing beyond their own size.
    EXPECT_EQ(m.near_alloc(401), nullptr);
    void* b = m.near_alloc(400);
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(m.coreleft(), 0);
    m.near_free(a);
    EXPECT_EQ(m.coreleft(), 600);
    m.near_free(nullptr);
    m.near_free(b);
    EXPECT_EQ(m.coreleft(), 1000);

    config.near_heap_bytes = 200000;
    Machine large(config);
    // The answer stops at the largest 16-bit value, though the configured budget is greater.
    EXPECT_EQ(large.coreleft(), 65535);
}

}  // namespace
}  // namespace machine
