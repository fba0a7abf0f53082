#include "dicom_client/query_node_pool.h"

#include <atomic>
#include <new>

namespace {

constexpr size_t kBlockBytes = 16384;
constexpr size_t kAlign = 16;

// A block's references: one for each node in it, and one for the thread
// that fills it while it does.
struct alignas(kAlign) Block {
    std::atomic<size_t> references{1};
    size_t used = 0;
};

// Each node is preceded by its block, so that letting it go finds the block.
struct alignas(kAlign) Prefix {
    Block* block;
};

constexpr size_t RoundUp(size_t bytes) { return (bytes + kAlign - 1) & ~(kAlign - 1); }

void Drop(Block* block) noexcept
{
    if (block != nullptr && block->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        block->~Block();
        ::operator delete(static_cast<void*>(block));
    }
}

Block* NewBlock(size_t bytes)
{
    Block* const block = new (::operator new(bytes)) Block();
    block->used = sizeof(Block);
    return block;
}

// Whether this thread's filling has ended: the thread is ending, and code
// that runs after (another object of the thread's own going, the process's
// objects at its exit) makes its nodes each in a block of its own. Without a
// destructor, so that it can be read until the thread is gone.
thread_local bool fillingEnded = false;

// The block this thread fills; its reference goes when the thread ends.
struct Filling {
    Block* block = nullptr;
    ~Filling()
    {
        Block* const last = block;
        block = nullptr;
        fillingEnded = true;
        Drop(last);
    }
};

thread_local Filling filling;

void* Place(Block* block, size_t need)
{
    unsigned char* const at = reinterpret_cast<unsigned char*>(block) + block->used;
    block->used += need;
    new (at) Prefix{block};
    return at + sizeof(Prefix);
}

}  // namespace

void* AllocateQueryNode(size_t size)
{
    const size_t need = sizeof(Prefix) + RoundUp(size);
    if (sizeof(Block) + need > kBlockBytes || fillingEnded) {
        // Larger than a block holds, or made after the thread's filling has
        // gone: a block of its own, whose one reference is the node's.
        return Place(NewBlock(sizeof(Block) + need), need);
    }
    Block* block = filling.block;
    if (block == nullptr || block->used + need > kBlockBytes) {
        Block* const fresh = NewBlock(kBlockBytes);
        filling.block = fresh;
        Drop(block);
        block = fresh;
    }
    block->references.fetch_add(1, std::memory_order_relaxed);
    return Place(block, need);
}

void FreeQueryNode(void* node) noexcept
{
    if (node == nullptr)
        return;
    Drop(reinterpret_cast<Prefix*>(static_cast<unsigned char*>(node) - sizeof(Prefix))->block);
}
