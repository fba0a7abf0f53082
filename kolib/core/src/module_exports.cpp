// Exports that create module objects.
#include "Ko/Module.h"
#include "kocore/error.h"
#include "module.h"
#include "path.h"
#include "platform/codepage.h"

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

// The text of a path argument, which must be one of ours.
HRESULT NativePath(Ko::IPath* path, std::string& text)
{
    std::u16string wide;
    const HRESULT result = Vu::Path::TextOf(path, wide);
    if (SUCCEEDED(result))
        text = qm::platform::Utf16ToUtf8(wide);
    return result;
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
    if (!path || !out)
        return Vu::SetError(E_INVALIDARG);
    std::string text;
    const HRESULT found = Vu::Guarded([&] { return NativePath(path, text); });
    if (FAILED(found))
        return found;
    return HandOut(out, [&] { return Vu::System::Module::Load(text); });
}

KO_API HRESULT Ko_LoadModuleData(Ko::IPath* path, Ko::System::IModule** out)
{
    if (!path || !out)
        return Vu::SetError(E_INVALIDARG);
    std::string text;
    const HRESULT found = Vu::Guarded([&] { return NativePath(path, text); });
    if (FAILED(found))
        return found;
    return HandOut(out, [&] { return Vu::System::Module::ReadData(text); });
}
