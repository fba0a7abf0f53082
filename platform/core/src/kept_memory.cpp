#include "platform/kept_memory.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <vector>

namespace qm::platform {
namespace {

struct Block {
    void* memory;
    std::size_t bytes;
};

// Oldest first. A block may be given back on any thread, hence the lock.
struct Kept {
    std::mutex lock;
    std::vector<Block> blocks;
    std::size_t bytes = 0;
};

Kept& TheKept() noexcept
{
    // Never destroyed: a block held by a static may be given back after it would.
    static Kept* kept = new Kept;
    return *kept;
}

// The newest kept block of exactly `bytes`, or null.
void* TakeKept(std::size_t bytes) noexcept
{
    if (bytes < kKeptMemoryMinimum)
        return nullptr;
    Kept& kept = TheKept();
    const std::lock_guard<std::mutex> hold(kept.lock);
    for (auto at = kept.blocks.rbegin(); at != kept.blocks.rend(); ++at)
        if (at->bytes == bytes) {
            void* memory = at->memory;
            kept.blocks.erase(std::next(at).base());
            kept.bytes -= bytes;
            return memory;
        }
    return nullptr;
}

}  // namespace

void* TakeMemory(std::size_t bytes) noexcept
{
    if (void* memory = TakeKept(bytes))
        return memory;
    return std::malloc(bytes);
}

void* TakeZeroedMemory(std::size_t bytes) noexcept
{
    if (void* memory = TakeKept(bytes))
        return std::memset(memory, 0, bytes);
    return std::calloc(1, bytes);
}

void GiveBackMemory(void* block, std::size_t bytes) noexcept
{
    if (!block)
        return;
    if (!kMemoryKept || bytes < kKeptMemoryMinimum || bytes > kKeptMemoryBytes) {
        std::free(block);
        return;
    }
    std::vector<void*> dropped;
    {
        Kept& kept = TheKept();
        const std::lock_guard<std::mutex> hold(kept.lock);
        try {
            // Room for every old block that may have to go, so that nothing
            // below can fail.
            dropped.reserve(kept.blocks.size());
            kept.blocks.push_back({block, bytes});
        } catch (...) {
            // No room to note it: it goes back to the system.
            std::free(block);
            return;
        }
        kept.bytes += bytes;
        std::size_t oldest = 0;
        while (kept.bytes > kKeptMemoryBytes) {
            kept.bytes -= kept.blocks[oldest].bytes;
            dropped.push_back(kept.blocks[oldest].memory);
            ++oldest;
        }
        kept.blocks.erase(kept.blocks.begin(), kept.blocks.begin() + static_cast<std::ptrdiff_t>(oldest));
    }
    // Freed outside the lock: giving pages back to the system takes a while.
    for (void* memory : dropped)
        std::free(memory);
}

std::size_t KeptMemoryBytes() noexcept
{
    Kept& kept = TheKept();
    const std::lock_guard<std::mutex> hold(kept.lock);
    return kept.bytes;
}

}  // namespace qm::platform
