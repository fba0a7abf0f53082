// Vu::DelegateArray: the copy-on-write sink list of event sources (a
// cancellation token's, a socket's, an association's). A change builds a new
// list and swaps it in, so firing holds one reference on an immutable list
// and no lock while it calls the sinks.
#pragma once

#include <vector>

#include "Ko/Handle.h"
#include "kocore/object.h"

namespace Vu {

// A published sink list; never changed after it is built.
template <class Sink>
class DelegateArray final : public Ko::Object<DelegateArray<Sink>, IUnknown> {
public:
    // Null with E_OUTOFMEMORY recorded when it cannot be allocated.
    static DelegateArray* Create(std::vector<Ko::Handle<Sink>> sinks) noexcept
    {
        auto* array = new DelegateArray();
        if (array)
            array->m_sinks = std::move(sinks);
        return array;
    }
    const std::vector<Ko::Handle<Sink>>& Sinks() const noexcept { return m_sinks; }

private:
    DelegateArray() noexcept = default;
    std::vector<Ko::Handle<Sink>> m_sinks;
};

}  // namespace Vu

#include <algorithm>
#include <mutex>
#include <new>

namespace Vu {

// One event source's list of sinks of one interface: the writer lock
// serialises changes, the swap lock is held only while the published array
// is read or replaced, so a sink may advise or unadvise from inside an event.
template <class Sink>
class SinkList {
public:
    // E_INVALIDARG for null, E_NOINTERFACE when the sink lacks the interface,
    // E_OUTOFMEMORY when no new list can be made; all recorded.
    HRESULT Advise(IUnknown* sink) noexcept
    {
        if (!sink)
            return SetError(E_INVALIDARG);
        Sink* typed = nullptr;
        if (FAILED(sink->QueryInterface(Sink::IID, reinterpret_cast<void**>(&typed))) || !typed)
            return SetError(E_NOINTERFACE);
        Ko::Handle<Sink> held(typed);
        typed->Release();
        return Replace(typed, nullptr);
    }

    // 0 and nothing for null; 1 when the sink is not in the list.
    HRESULT Unadvise(IUnknown* sink) noexcept
    {
        if (!sink)
            return S_OK;
        Sink* typed = nullptr;
        if (FAILED(sink->QueryInterface(Sink::IID, reinterpret_cast<void**>(&typed))) || !typed)
            return SetError(E_NOINTERFACE);
        typed->Release();  // compared by address only
        return Replace(nullptr, typed);
    }

    // Calls every sink in order; one that throws is removed and the others
    // still get the event.
    template <class Call>
    void Fire(Call&& call) noexcept
    {
        const Ko::Handle<DelegateArray<Sink>> sinks = Snapshot();
        if (!sinks.Get())
            return;
        for (const Ko::Handle<Sink>& entry : sinks->Sinks()) {
            Ko::Handle<Sink> sink = entry;
            try {
                call(sink.Get());
            } catch (...) {
                Replace(nullptr, sink.Get());
            }
        }
    }

    std::size_t Count()
    {
        const Ko::Handle<DelegateArray<Sink>> sinks = Snapshot();
        return sinks.Get() ? sinks->Sinks().size() : 0;
    }

    // Every sink, in order, for copying onto another source.
    std::vector<Ko::Handle<Sink>> Entries()
    {
        const Ko::Handle<DelegateArray<Sink>> sinks = Snapshot();
        return sinks.Get() ? sinks->Sinks() : std::vector<Ko::Handle<Sink>>{};
    }

    // Appends every sink of another list in one swap (an association that
    // takes over the sinks of another). The source is read under its own
    // swap lock only.
    HRESULT AppendFrom(SinkList& source) noexcept
    {
        if (&source == this)
            return S_OK;
        const Ko::Handle<DelegateArray<Sink>> theirs = source.Snapshot();
        if (!theirs.Get())
            return S_OK;
        Ko::Handle<DelegateArray<Sink>> old;
        try {
            std::lock_guard<std::mutex> writer(m_writer);
            old = Snapshot();
            std::vector<Ko::Handle<Sink>> next;
            if (old.Get())
                next = old->Sinks();
            next.insert(next.end(), theirs->Sinks().begin(), theirs->Sinks().end());
            DelegateArray<Sink>* list = DelegateArray<Sink>::Create(std::move(next));
            if (!list)
                return SetError(E_OUTOFMEMORY);
            Ko::Handle<DelegateArray<Sink>> published(list);
            list->Release();
            std::lock_guard<std::mutex> guard(m_swap);
            std::swap(m_sinks, published);
            old = std::move(published);
        } catch (...) {
            return SetError(E_OUTOFMEMORY);
        }
        return S_OK;
    }

private:
    Ko::Handle<DelegateArray<Sink>> Snapshot() noexcept
    {
        std::lock_guard<std::mutex> guard(m_swap);
        return m_sinks;
    }

    HRESULT Replace(Sink* add, Sink* remove) noexcept
    {
        // The old list goes (with its references) after both locks are let go.
        Ko::Handle<DelegateArray<Sink>> old;
        try {
            std::lock_guard<std::mutex> writer(m_writer);
            old = Snapshot();
            std::vector<Ko::Handle<Sink>> next;
            if (old.Get())
                next = old->Sinks();
            if (remove) {
                const auto at = std::find_if(next.begin(), next.end(), [&](const auto& h) { return h.Get() == remove; });
                if (at == next.end())
                    return 1;
                next.erase(at);
            }
            if (add)
                next.emplace_back(add);
            Ko::Handle<DelegateArray<Sink>> published;
            if (!next.empty()) {
                DelegateArray<Sink>* list = DelegateArray<Sink>::Create(std::move(next));
                if (!list)
                    return SetError(E_OUTOFMEMORY);
                published = list;
                list->Release();
            }
            std::lock_guard<std::mutex> guard(m_swap);
            std::swap(m_sinks, published);
        } catch (...) {
            return SetError(E_OUTOFMEMORY);
        }
        return S_OK;
    }

    Ko::Handle<DelegateArray<Sink>> m_sinks;
    std::mutex m_writer;
    std::mutex m_swap;
};

}  // namespace Vu
