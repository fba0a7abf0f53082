// What the test extensions' objects share: plain reference counting and the
// answer for IUnknown and one interface. Each extension is a separate module
// without any library code, so this stays a header.
#pragma once

#include <atomic>
#include <cstring>

#include "Ko/Unknown.h"

namespace kotest {

inline bool SameGuid(const GUID& a, const GUID& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A reference count that starts at one; the last Drop deletes the object.
class Counted {
public:
    virtual ~Counted() = default;
    ULONG Add() { return ++m_references; }
    ULONG Drop()
    {
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

private:
    std::atomic<ULONG> m_references{1};
};

// An object that answers IUnknown and Interface, counted by Counted.
template <class Interface>
class CountedObject : public Interface, protected Counted {
public:
    HRESULT QueryInterface(const GUID& iid, void** out) override
    {
        if (!out)
            return E_INVALIDARG;
        if (!SameGuid(iid, IUnknown::IID) && !SameGuid(iid, Interface::IID))
            return E_NOINTERFACE;
        Add();
        *out = static_cast<Interface*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return Add(); }
    ULONG Release() override { return Drop(); }
};

}  // namespace kotest
