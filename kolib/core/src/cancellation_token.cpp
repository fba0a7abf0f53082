/*
 * Carries out a one-time cancel and tells the registered sinks about it. Advise and Unadvise build
 * a fresh list through Replace, one writer at a time, and publish it under m_swap; Cancel walks a
 * snapshot of the list that was current. A published list is not altered, so a sink may call
 * Advise or Unadvise during the walk.
 */
#include "cancellation_token.h"

namespace Vu {

Ko::Handle<CancellationToken::SinkList> CancellationToken::Snapshot()
{
    std::lock_guard<std::mutex> lock(m_swap);
    return m_sinks;
}

HRESULT CancellationToken::Cancel()
{
    // The exchange lets one caller through even when several cancel at once. The others get
    // S_FALSE, possibly before the sinks have been called.
    if (m_cancelled.exchange(true))
        return S_FALSE;
    const Ko::Handle<SinkList> snapshot = Snapshot();
    if (!snapshot)
        return S_OK;
    for (const Ko::Handle<Ko::ICancellationEvent>& sink : snapshot->Sinks()) {
        const Ko::Handle<Ko::ICancellationEvent> held = sink;
        try {
            held->OnCancelled(this);
        } catch (...) {
            // A sink that fails is not called again.
            Unadvise(held.Get());
        }
    }
    return S_OK;
}

// The caller must hold m_writers, or two writers starting from the same snapshot would lose one
// change. One entry goes per call: removing A from A, B, A leaves B, A.
bool CancellationToken::Replace(Ko::ICancellationEvent* add, Ko::ICancellationEvent* remove)
{
    const Ko::Handle<SinkList> current = Snapshot();
    std::vector<Ko::Handle<Ko::ICancellationEvent>> next;
    next.reserve((!current ? 0 : current->Sinks().size()) + (add ? 1 : 0));
    bool removed = false;
    if (!!current) {
        for (const Ko::Handle<Ko::ICancellationEvent>& sink : current->Sinks()) {
            if (!removed && remove && sink.Get() == remove) {
                removed = true;
                continue;
            }
            next.push_back(sink);
        }
    }
    if (remove && !removed)
        return false;
    if (add)
        next.emplace_back(add);
    Ko::Handle<SinkList> published;
    // A list without sinks is published as null, which Cancel takes as nothing to call.
    if (!next.empty()) {
        SinkList* list = SinkList::Create(std::move(next));
        if (!list)
            throw std::bad_alloc();
        *published.ReleaseAndGetAddressOf() = list;
    }
    std::lock_guard<std::mutex> lock(m_swap);
    // The old list is still held by current, so its sinks are not released while m_swap is locked.
    m_sinks = std::move(published);
    return true;
}

HRESULT CancellationToken::Advise(IUnknown* sink)
{
    if (!sink)
        return SetError(E_INVALIDARG);
    Ko::Handle<Ko::ICancellationEvent> events;
    const HRESULT query = sink->QueryInterface(Ko::ICancellationEvent::IID,
                                               reinterpret_cast<void**>(events.ReleaseAndGetAddressOf()));
    if (FAILED(query))
        return query;
    return Guarded([&] {
        std::lock_guard<std::mutex> lock(m_writers);
        Replace(events.Get(), nullptr);
        return S_OK;
    });
}

HRESULT CancellationToken::Unadvise(IUnknown* sink)
{
    if (!sink)
        return S_OK;
    Ko::Handle<Ko::ICancellationEvent> events;
    if (FAILED(sink->QueryInterface(Ko::ICancellationEvent::IID,
                                    reinterpret_cast<void**>(events.ReleaseAndGetAddressOf()))))
        return S_FALSE;  // never advised: it could not have been
    return Guarded([&] {
        std::lock_guard<std::mutex> lock(m_writers);
        return Replace(nullptr, events.Get()) ? S_OK : S_FALSE;
    });
}

}  // namespace Vu
