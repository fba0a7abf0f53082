// Vu::PropertyDelegates: the event sinks of an object, an immutable list replaced
// whole on every change. Changes are serialised by one lock; a second lock
// guards only the swap, so firing works on a snapshot without holding any
// lock and without allocating.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "Ko/Handle.h"

namespace Vu {

template <class Sink>
class PropertyDelegates {
public:
    using List = std::vector<Ko::Handle<Sink>>;

    std::shared_ptr<const List> Snapshot() const
    {
        std::lock_guard swap(m_swapLock);
        return m_current;
    }

    void Add(Sink* sink)
    {
        std::lock_guard change(m_changeLock);
        auto next = std::make_shared<List>();
        if (const auto current = Snapshot())
            *next = *current;
        next->emplace_back(sink);
        Replace(std::move(next));
    }

    // Removes the first entry holding the pointer; false when none does.
    bool Remove(const void* sink)
    {
        std::lock_guard change(m_changeLock);
        const auto current = Snapshot();
        if (!current)
            return false;
        for (std::size_t i = 0; i < current->size(); ++i) {
            if (static_cast<const void*>((*current)[i].Get()) != sink)
                continue;
            auto next = std::make_shared<List>(*current);
            next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
            Replace(std::move(next));
            return true;
        }
        return false;
    }

private:
    // The old list is released after the swap lock, as its sinks may run code.
    void Replace(std::shared_ptr<const List> next)
    {
        {
            std::lock_guard swap(m_swapLock);
            m_current.swap(next);
        }
    }

    mutable std::mutex m_changeLock;
    mutable std::mutex m_swapLock;
    std::shared_ptr<const List> m_current;
};

}  // namespace Vu
