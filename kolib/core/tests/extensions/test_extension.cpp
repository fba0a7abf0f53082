// A test extension: exports Ko_GetFactory, whose factory creates two classes
// (its own and the shared one) without any library code of KoLib, naming
// them with borrowed string headers as a foreign extension may.
#include <atomic>
#include <cstring>
#include <new>

#include "Ko/Factory.h"
#include "test_extension.h"

namespace {

char g_ownName[] = KOTEST_OWN_CLASS;
char g_sharedName[] = "Test.Shared";
KoString g_names[2] = {{g_ownName, sizeof g_ownName - 1, 1, 0}, {g_sharedName, sizeof g_sharedName - 1, 1, 0}};
const GUID g_ids[2] = {kotest::kOwnClassId, kotest::kSharedClassId};

bool Is(const GUID& a, const GUID& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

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

class Thing final : public kotest::ITestValue, Counted {
public:
    explicit Thing(int value) : m_value(value) {}
    HRESULT QueryInterface(const GUID& iid, void** out) override
    {
        if (!out)
            return E_INVALIDARG;
        if (!Is(iid, IUnknown::IID) && !Is(iid, kotest::ITestValue::IID))
            return E_NOINTERFACE;
        Add();
        *out = static_cast<kotest::ITestValue*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return Add(); }
    ULONG Release() override { return Drop(); }
    int Value() override { return m_value; }

private:
    int m_value;
};

class Factory final : public Ko::IFactory, Counted {
public:
    HRESULT QueryInterface(const GUID& iid, void** out) override
    {
        if (!out)
            return E_INVALIDARG;
        if (!Is(iid, IUnknown::IID) && !Is(iid, Ko::IFactory::IID))
            return E_NOINTERFACE;
        Add();
        *out = static_cast<Ko::IFactory*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return Add(); }
    ULONG Release() override { return Drop(); }

    HRESULT GetModule(Ko::System::IModule**) override { return E_NOTIMPL; }
    HRESULT EnumClasses(UINT index, GUID* classId, KoString** name) override
    {
        if (index >= 2)
            return S_FALSE;
        if (!name)
            return E_INVALIDARG;
        if (classId)
            *classId = g_ids[index];
        *name = &g_names[index];
        return S_OK;
    }
    HRESULT CreateObject(KoString* name, IUnknown** out) override
    {
        if (!name || !out)
            return E_INVALIDARG;
        for (int i = 0; i < 2; ++i) {
            if (name->length == g_names[i].length && std::memcmp(name->data, g_names[i].data, name->length) == 0) {
                Thing* thing = new (std::nothrow) Thing(KOTEST_VALUE + (i == 0 ? 100 : 0));
                if (!thing)
                    return E_OUTOFMEMORY;
                *out = static_cast<kotest::ITestValue*>(thing);
                return S_OK;
            }
        }
        return E_NOINTERFACE;
    }
};

}  // namespace

KO_API HRESULT Ko_GetFactory(Ko::IFactory** out)
{
#ifdef KOTEST_FACTORY_FAILS
    (void)out;
    return E_FAIL;
#else
    if (!out)
        return E_INVALIDARG;
    Factory* factory = new (std::nothrow) Factory();
    if (!factory)
        return E_OUTOFMEMORY;
    *out = factory;
    return S_OK;
#endif
}
