// Exports that create module objects.
#include "Ko/Module.h"
#include "kocore/error.h"
#include "module.h"
#include "path.h"

namespace {

template <class Make>
HRESULT HandOut(Ko::System::IModule** out, Make make)
{
    return Vu::Guarded([&]() -> HRESULT {
        Vu::System::Module* module = make();
        if (!module)
            return E_OUTOFMEMORY;
        *out = module;
        return S_OK;
    });
}

// Checks the arguments, then hands out the module `load` makes from the text
// of a path argument, which must be one of ours.
template <class Load>
HRESULT LoadFromPath(Ko::IPath* path, Ko::System::IModule** out, Load load)
{
    if (!path || !out)
        return Vu::SetError(E_INVALIDARG);
    std::string text;
    const HRESULT found = Vu::Guarded([&] { return Vu::Path::NativeTextOf(path, text); });
    if (FAILED(found))
        return found;
    return HandOut(out, [&] { return load(text); });
}

}  // namespace

KO_API HRESULT Ko_GetModuleFromHandle(HANDLE module, Ko::System::IModule** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    return HandOut(out, [&] { return Vu::System::Module::Attach(module); });
}

KO_API HRESULT Ko_LoadModule(Ko::IPath* path, Ko::System::IModule** out)
{
    return LoadFromPath(path, out, [](const std::string& text) { return Vu::System::Module::Load(text); });
}

KO_API HRESULT Ko_LoadModuleData(Ko::IPath* path, Ko::System::IModule** out)
{
    return LoadFromPath(path, out, [](const std::string& text) { return Vu::System::Module::ReadData(text); });
}
