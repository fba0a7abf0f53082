// Objects a caller of libKoLib.so builds for the library, on blocks from
// Ko_AllocObject, managed only through the Ko_ exports.
#pragma once

#include <atomic>

#include "Ko/Ko.h"
#include "caller_object.h"

namespace exporttest {

struct ISink : IUnknown {
    static constexpr GUID IID = {0x0A0B0C0D, 0x1111, 0x2222, {0x33, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x01}};
    virtual int Token() = 0;
};

class Sink final : public kotest::CallerObject<Sink, ISink> {
public:
    int Token() override { return m_token; }

    // The counts in the block header, read the way the layout defines them.
    static LONG StrongCount(const void* object) { return static_cast<const LONG*>(object)[-2]; }
    static LONG AllocationCount(const void* object) { return static_cast<const LONG*>(object)[-1]; }

private:
    friend CallerObject;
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
