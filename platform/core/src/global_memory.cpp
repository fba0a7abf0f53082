/*
 * Emulates movable global memory with malloc: the handle is the address of a header, and
 * GlobalLock returns the bytes right behind it. The other calls check the header's magic before
 * using a block.
 */
#include "platform/global_memory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The block's header sits before its bytes; the magic lets a stray pointer be told from a block.
struct BlockHeader {
    uint64_t magic;
    size_t size;
    int locks;
};
constexpr uint64_t kMagic = 0x4F5350474C4F4231ull;

BlockHeader* Header(HGLOBAL block)
{
    auto* header = static_cast<BlockHeader*>(block);
    return header != nullptr && header->magic == kMagic ? header : nullptr;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, size_t bytes)
{
    // Keeps the sum below from wrapping round to a small allocation.
    if (bytes > SIZE_MAX - sizeof(BlockHeader))
        return nullptr;
    void* memory = std::malloc(sizeof(BlockHeader) + bytes);
    if (memory == nullptr)
        return nullptr;
    auto* header = new (memory) BlockHeader{kMagic, bytes, 0};
    if (flags & GMEM_ZEROINIT)
        std::memset(header + 1, 0, bytes);
    return header;
}

void* GlobalLock(HGLOBAL block)
{
    BlockHeader* header = Header(block);
    if (header == nullptr)
        return nullptr;
    ++header->locks;
    return header + 1;
}

// Returns TRUE while locks remain: after two locks, the first unlock gives TRUE and the second
// FALSE.
BOOL GlobalUnlock(HGLOBAL block)
{
    BlockHeader* header = Header(block);
    if (header == nullptr || header->locks == 0)
        return FALSE;
    return --header->locks > 0 ? TRUE : FALSE;
}

// Returns null on success and the handle itself on refusal. Outstanding locks do not prevent
// freeing.
HGLOBAL GlobalFree(HGLOBAL block)
{
    BlockHeader* header = Header(block);
    if (header == nullptr)
        return block;
    header->magic = 0;
    std::free(header);
    return nullptr;
}

size_t GlobalSize(HGLOBAL block)
{
    const BlockHeader* header = Header(block);
    return header != nullptr ? header->size : 0;
}
