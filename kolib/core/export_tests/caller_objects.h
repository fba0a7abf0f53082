// Objects a caller of libKoLib.so builds for the library, on blocks from
// Ko_AllocObject, managed only through the Ko_ exports.
#pragma once

#include <atomic>
#include <new>

#include "Ko/Ko.h"

namespace exporttest {

struct ISink : IUnknown {
    static constexpr GUID IID = {0x0A0B0C0D, 0x1111, 0x2222, {0x33, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x01}};
    virtual int Token() = 0;
};

class Sink final : public ISink {
public:
    static Sink* Create(int token, std::atomic<int>* destroyed)
    {
        void* block = Ko_AllocObject(sizeof(Sink));
        return block ? new (block) Sink(token, destroyed) : nullptr;
    }

    HRESULT QueryInterface(const GUID& iid, void** out) override
    {
        if (!out)
            return Ko_SetError(E_INVALIDARG, nullptr);
        if (Ko::SameId(iid, ISink::IID) || Ko::SameId(iid, IUnknown::IID)) {
            AddRef();
            *out = static_cast<ISink*>(this);
            return S_OK;
        }
        if (Ko::SameId(iid, Ko::IWeakReference::IID))
            return Ko_AddWeakRef(this, reinterpret_cast<Ko::IWeakReference**>(out));
        if (Ko::SameId(iid, Ko::ObjectIdentityId)) {
            *out = this;
            return S_OK;
        }
        return Ko_SetError(E_NOINTERFACE, nullptr);
    }
    ULONG AddRef() override { return static_cast<ULONG>(Ko_AddRef(this)); }
    ULONG Release() override
    {
        const LONG remaining = Ko_Release(this);
        if (remaining == 0) {
            this->~Sink();
            Ko_FreeObject(this);
        }
        return static_cast<ULONG>(remaining);
    }
    int Token() override { return m_token; }

    // The counts in the block header, read the way the layout defines them.
    static LONG StrongCount(const void* object) { return static_cast<const LONG*>(object)[-2]; }
    static LONG AllocationCount(const void* object) { return static_cast<const LONG*>(object)[-1]; }

private:
    Sink(int token, std::atomic<int>* destroyed) : m_token(token), m_destroyed(destroyed) {}
    ~Sink()
    {
        if (m_destroyed)
            m_destroyed->fetch_add(1);
    }
    int m_token;
    std::atomic<int>* m_destroyed;
};

}  // namespace exporttest
