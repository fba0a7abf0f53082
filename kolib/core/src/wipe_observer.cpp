/*
 * Keeps one process-wide observer that NotifyWiped calls with a wiped range; the atomic pointer
 * allows setting and notifying from different threads.
 */
#include "kocore/wipe_observer.h"

#include <atomic>

namespace Vu {
namespace {
std::atomic<WipeObserver> g_observer{nullptr};
}

void SetWipeObserver(WipeObserver observer) noexcept { g_observer.store(observer, std::memory_order_release); }

void NotifyWiped(const void* bytes, std::size_t count) noexcept
{
    // Loaded once into a local, so the pointer tested is the one called even if another thread
    // clears it in between.
    if (WipeObserver observer = g_observer.load(std::memory_order_acquire))
        observer(bytes, count);
}

}  // namespace Vu
