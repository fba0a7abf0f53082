#include "packet_socket_allocations.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <unordered_set>

namespace {

std::atomic<size_t> g_watched{0};
std::mutex g_lock;
std::unordered_set<void*>* g_live = nullptr;  // allocated with plain new, never with new[]

}  // namespace

void qm::test::WatchArraySize(size_t size)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (!g_live)
        g_live = new std::unordered_set<void*>;
    g_live->clear();
    g_watched = size;
}

long qm::test::OutstandingArrays()
{
    std::lock_guard<std::mutex> lock(g_lock);
    return g_live ? static_cast<long>(g_live->size()) : 0;
}

void* operator new[](size_t size)
{
    void* block = std::malloc(size ? size : 1);
    if (!block)
        throw std::bad_alloc();
    if (size == g_watched && size != 0) {
        std::lock_guard<std::mutex> lock(g_lock);
        g_live->insert(block);
    }
    return block;
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    try {
        return operator new[](size);
    } catch (...) {
        return nullptr;
    }
}

void operator delete[](void* block) noexcept
{
    if (block && g_watched != 0) {
        std::lock_guard<std::mutex> lock(g_lock);
        g_live->erase(block);
    }
    std::free(block);
}

void operator delete[](void* block, size_t) noexcept
{
    operator delete[](block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    operator delete[](block);
}
