// Small objects for the object-model tests: a library object with two
// interfaces, and a caller-side object built on Ko_AllocObject the way the
// main program builds its event sinks.
#pragma once

#include <atomic>

#include "Ko/Ko.h"
#include "caller_object.h"
#include "kocore/object.h"

namespace kotest {

struct IThing : IUnknown {
    static constexpr GUID IID = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x01}};
    using BaseInterface = IUnknown;
    virtual int Value() = 0;
};

struct IOther : IUnknown {
    static constexpr GUID IID = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x02}};
    using BaseInterface = IUnknown;
    virtual int Twice() = 0;
};

struct IUnanswered : IUnknown {
    static constexpr GUID IID = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x03}};
};

class Thing final : public Ko::Object<Thing, IThing, IOther> {
public:
    Thing(int value, std::atomic<int>* destroyed) : m_value(value), m_destroyed(destroyed) {}
    ~Thing() override
    {
        if (m_destroyed)
            m_destroyed->fetch_add(1);
    }
    int Value() override { return m_value; }
    int Twice() override { return 2 * m_value; }

private:
    int m_value;
    std::atomic<int>* m_destroyed;
};

// A caller-side object, managed only through the Ko_ exports.
class Sink final : public CallerObject<Sink, IThing> {
public:
    int Value() override { return 7; }

private:
    friend CallerObject;
    explicit Sink(std::atomic<int>* destroyed) : m_destroyed(destroyed) {}
    ~Sink()
    {
        if (m_destroyed)
            m_destroyed->fetch_add(1);
    }
    std::atomic<int>* m_destroyed;
};

// An object that cannot name its identity (as the stream objects do not).
class NoIdentity final : public IThing {
public:
    HRESULT QueryInterface(const GUID&, void**) override { return Ko_SetError(E_NOINTERFACE, nullptr); }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    int Value() override { return 0; }
};

}  // namespace kotest
