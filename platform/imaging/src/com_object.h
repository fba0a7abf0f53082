// Reference counting and QueryInterface for the imaging component's objects.
#pragma once

#include <atomic>
#include <cstring>
#include <type_traits>

#include "platform/imaging/wic.h"

namespace qm::platform::imaging {

// Ties an object's lifetime to one atomic count. A ComObject starts with a count of 1, which a
// ComPtr can take over, and QueryInterface adds one for the pointer it gives out. The object
// deletes itself when Release brings the count to zero.
inline bool SameGuid(const GUID& a, const GUID& b) noexcept { return std::memcmp(&a, &b, sizeof a) == 0; }

// The recursion ends at IUnknown, so an interface used here needs its own IID and a BaseInterface
// chain leading there.
template <class I>
bool Answers(const GUID& iid) noexcept
{
    if constexpr (std::is_same_v<I, IUnknown>)
        return SameGuid(iid, IUnknown::IID);
    else
        return SameGuid(iid, I::IID) || Answers<typename I::BaseInterface>(iid);
}

// A heap object with one interface (and its bases); made with a count of 1.
template <class I>
class ComObject : public I {
public:
    HRESULT QueryInterface(const GUID& iid, void** out) override
    {
        if (!out)
            return E_INVALIDARG;
        if (!Answers<I>(iid)) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        *out = static_cast<I*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return m_count.fetch_add(1, std::memory_order_relaxed) + 1; }
    ULONG Release() override
    {
        // Acquire-release order makes other threads' earlier writes visible before the delete; the
        // result sits in a local because m_count is gone afterwards.
        const ULONG left = m_count.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    virtual ~ComObject() = default;

private:
    std::atomic<ULONG> m_count{1};
};

// Holds one reference.
template <class T>
class ComPtr {
public:
    ComPtr() noexcept = default;
    ComPtr(T* p) noexcept : m_p(p) {}  // takes the reference over
    ComPtr(const ComPtr& o) noexcept : m_p(o.m_p)
    {
        if (m_p)
            m_p->AddRef();
    }
    // The by-value parameter takes its reference first, and after the swap its destructor releases
    // the old pointer, so self-assignment keeps the count right.
    ComPtr& operator=(ComPtr o) noexcept
    {
        std::swap(m_p, o.m_p);
        return *this;
    }
    ~ComPtr()
    {
        if (m_p)
            m_p->Release();
    }
    static ComPtr Borrow(T* p) noexcept
    {
        if (p)
            p->AddRef();
        return ComPtr(p);
    }
    T* get() const noexcept { return m_p; }
    T* operator->() const noexcept { return m_p; }
    explicit operator bool() const noexcept { return m_p != nullptr; }
    // Releases the held object first, so the callee's pointer overwrites null and no reference is
    // lost.
    T** out() noexcept
    {
        *this = ComPtr();
        return &m_p;
    }
    T* detach() noexcept
    {
        T* p = m_p;
        m_p = nullptr;
        return p;
    }

private:
    T* m_p = nullptr;
};

}  // namespace qm::platform::imaging
