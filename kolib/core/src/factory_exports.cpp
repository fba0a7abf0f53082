// Exports of the library's factory and the process-wide aggregate of
// extension modules.
#include "Ko/Factory.h"
#include "extension_trust.h"
#include "factory.h"
#include "kocore/error.h"
#include "object_configuration.h"

namespace {

// The body of an export that builds an aggregate: a refused folder or file
// ends it with E_ACCESSDENIED and the reason recorded.
template <class Body>
HRESULT GuardedLoading(Body&& body) noexcept
{
    return Vu::Guarded([&]() -> HRESULT {
        try {
            return body();
        } catch (const Vu::UntrustedModuleError&) {
            Vu::SetErrorFromException(std::current_exception());
            return E_ACCESSDENIED;
        }
    });
}

}  // namespace

KO_API HRESULT Ko_LoadExtensions(Ko::IPath* folder)
{
    return GuardedLoading([&] {
        // Built first and then swapped in: a refused or failed build leaves
        // the current aggregate in place, and threads creating objects
        // through the old one keep it alive until they are done.
        Vu::ReplaceAggregate(Vu::BuildTrusted(folder));
        return S_OK;
    });
}

KO_API HRESULT Ko_EnumExtensions(UINT index, Ko::System::IModule** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&]() -> HRESULT {
        const Ko::Handle<Vu::AggregateFactory> aggregate = Vu::CurrentAggregate();
        if (!aggregate)
            return Vu::SetError(E_NOINTERFACE);
        if (index >= aggregate->ModuleCount())
            return S_FALSE;
        Ko::System::IModule* module = aggregate->ModuleAt(index);
        module->AddRef();
        *out = module;
        return S_OK;
    });
}

KO_API HRESULT Ko_EnumObjects(UINT index, GUID* classId, KoString** name)
{
    return Vu::Guarded([&]() -> HRESULT {
        const Ko::Handle<Vu::AggregateFactory> aggregate = Vu::CurrentAggregate();
        if (!aggregate)
            return S_FALSE;
        return aggregate->EnumClasses(index, classId, name);
    });
}

KO_API HRESULT Ko_CreateObject(KoString* className, IUnknown** out)
{
    // Checked before the aggregate is built: a call that cannot name a class
    // must not load the extensions as a side effect.
    if (!className || !out)
        return Vu::SetError(E_INVALIDARG);
    return GuardedLoading([&] {
        const Ko::Handle<Vu::AggregateFactory> aggregate = Vu::AggregateOrDefault();
        const HRESULT created = aggregate->CreateObject(className, out);
        if (FAILED(created))
            return created;
        // The object is handed out whatever its configuration gave.
        if (*out)
            Vu::ConfigureFromClassFile(*out);
        return S_OK;
    });
}
