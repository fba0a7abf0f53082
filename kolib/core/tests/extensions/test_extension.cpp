// A test extension: exports Ko_GetFactory, whose factory creates two classes
// (its own and the shared one) without any library code of KoLib, naming
// them with borrowed string headers as a foreign extension may.
#include <cstring>
#include <new>

#include "Ko/Factory.h"
#include "extension_object.h"
#include "test_extension.h"

namespace {

// Arrays, not pointers, so that sizeof below counts the characters: "Test.Shared" takes 12 bytes
// with its terminator and gets length 11.
char g_ownName[] = KOTEST_OWN_CLASS;
char g_sharedName[] = "Test.Shared";
// EnumClasses hands out pointers to these headers, so a name is valid only while this module stays
// loaded. The order must match g_ids: own class first, shared class second.
KoString g_names[2] = {{g_ownName, sizeof g_ownName - 1, 1, 0}, {g_sharedName, sizeof g_sharedName - 1, 1, 0}};
const GUID g_ids[2] = {kotest::kOwnClassId, kotest::kSharedClassId};

class Thing final : public kotest::CountedObject<kotest::ITestValue> {
public:
    explicit Thing(int value) : m_value(value) {}
    int Value() override { return m_value; }

private:
    int m_value;
};

class Factory final : public kotest::CountedObject<Ko::IFactory> {
public:
    HRESULT GetModule(Ko::System::IModule**) override { return E_NOTIMPL; }
    HRESULT EnumClasses(UINT index, GUID* classId, KoString** name) override
    {
        // Tested before the name pointer, so the end of the list is S_FALSE even for a caller that
        // passes no name.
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
            // Comparing the lengths first keeps memcmp within both texts.
            if (name->length == g_names[i].length && std::memcmp(name->data, g_names[i].data, name->length) == 0) {
                // Index 0 is the own class: with KOTEST_VALUE 1 it gives 101, and the shared class
                // gives 1.
                Thing* thing = new (std::nothrow) Thing(KOTEST_VALUE + (i == 0 ? 100 : 0));
                if (!thing)
                    return E_OUTOFMEMORY;
                *out = static_cast<kotest::ITestValue*>(thing);
                // The count started at one, and that reference now belongs to the caller.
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
    // This build has the entry point but never gives a factory.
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
