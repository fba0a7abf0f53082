/*
 * Manages raw memory blocks whose two reference counts share one 64-bit word just ahead of the
 * object: strong references in the low half, allocation references in the high half. Allocate
 * starts both at one, and later changes are compare-and-swaps on the whole word. The drop that
 * brings the whole word to zero frees the block, so the memory outlives the last strong reference
 * while an allocation reference remains. Object pointers must come from Allocate, and no
 * destructor is run here.
 */
#include "kocore/object_block.h"

#include <atomic>
#include <cstdlib>

#include "kocore/error.h"

namespace Vu::Block {
namespace {

constexpr std::uint64_t kStrongOne = 1;
constexpr std::uint64_t kAllocationOne = std::uint64_t{1} << 32;
constexpr std::size_t kHeaderSize = 8;

std::atomic_ref<std::uint64_t> Header(const void* object) noexcept
{
    auto* header = reinterpret_cast<std::uint64_t*>(static_cast<char*>(const_cast<void*>(object)) - kHeaderSize);
    return std::atomic_ref<std::uint64_t>(*header);
}

// A half above 0x7FFFFFFF reads as negative, which the add and drop functions refuse, so the
// strong count cannot carry into the allocation count.
LONG Strong(std::uint64_t word) noexcept { return static_cast<LONG>(static_cast<std::uint32_t>(word)); }
LONG Allocation(std::uint64_t word) noexcept { return static_cast<LONG>(static_cast<std::uint32_t>(word >> 32)); }

void FreeBlock(const void* object) noexcept
{
    std::free(static_cast<char*>(const_cast<void*>(object)) - kHeaderSize);
}

}  // namespace

void* Allocate(std::size_t size) noexcept
{
    const std::size_t body = size < 4 ? 4 : size;
    // Adding the header to a size near SIZE_MAX would wrap round to a tiny allocation.
    if (body > SIZE_MAX - kHeaderSize) {
        SetError(E_OUTOFMEMORY);
        return nullptr;
    }
    void* block = std::malloc(body + kHeaderSize);
    if (!block) {
        SetError(E_OUTOFMEMORY);
        return nullptr;
    }
    void* object = static_cast<char*>(block) + kHeaderSize;
    Header(object).store(kStrongOne | kAllocationOne, std::memory_order_release);
    return object;
}

LONG StrongCount(const void* object) noexcept { return Strong(Header(object).load(std::memory_order_acquire)); }

LONG AllocationCount(const void* object) noexcept
{
    return Allocation(Header(object).load(std::memory_order_acquire));
}

LONG TryAddStrong(void* object) noexcept
{
    auto header = Header(object);
    std::uint64_t word = header.load(std::memory_order_relaxed);
    do {
        // A strong count that has reached zero is final: it cannot be raised again, even while
        // allocation references keep the memory.
        if (Strong(word) <= 0)
            return 0;
    } while (!header.compare_exchange_weak(word, word + kStrongOne, std::memory_order_acq_rel,
                                           std::memory_order_relaxed));
    return Strong(word) + 1;
}

bool DropStrong(void* object, LONG& remaining) noexcept
{
    auto header = Header(object);
    std::uint64_t word = header.load(std::memory_order_relaxed);
    do {
        if (Strong(word) <= 0) {
            remaining = 0;
            return false;
        }
    } while (!header.compare_exchange_weak(word, word - kStrongOne, std::memory_order_acq_rel,
                                           std::memory_order_relaxed));
    const std::uint64_t now = word - kStrongOne;
    remaining = Strong(now);
    // Tests the whole word, not just the strong half: 0x100000001 drops to 0x100000000, and the
    // block stays until DropAllocation takes it to 0.
    if (now == 0)
        FreeBlock(object);
    return true;
}

bool TryAddAllocation(void* object) noexcept
{
    auto header = Header(object);
    std::uint64_t word = header.load(std::memory_order_relaxed);
    do {
        if (Allocation(word) <= 0)
            return false;
    } while (!header.compare_exchange_weak(word, word + kAllocationOne, std::memory_order_acq_rel,
                                           std::memory_order_relaxed));
    return true;
}

LONG DropAllocation(void* object) noexcept
{
    auto header = Header(object);
    std::uint64_t word = header.load(std::memory_order_relaxed);
    do {
        // A refused drop returns 0, just as the drop of the last allocation reference does.
        if (Allocation(word) <= 0)
            return 0;
    } while (!header.compare_exchange_weak(word, word - kAllocationOne, std::memory_order_acq_rel,
                                           std::memory_order_relaxed));
    const std::uint64_t now = word - kAllocationOne;
    if (now == 0)
        FreeBlock(object);
    return Allocation(now);
}

}  // namespace Vu::Block
